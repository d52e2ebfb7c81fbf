#include "AppConditionWidget.h"

#include "BlankColumnFill.h"
#include "ElidedCellTips.h"
#include "GoneOrdersNotice.h"
#include "MyCellWidget.h"
#include "OperateButtons.h"
#include "TradePrompts.h"
#include "TableRowStock.h"
#include "TradeText.h"

#include <SarvikBLL/ReadLocalDataBase.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SarvikChartLib/TableHeaderOrder.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QEvent>
#include <QApplication>

#include <algorithm>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

AppConditionWidget::ModifyFactory g_conditionModifyFactory;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kPage = 50;
// "%1: the change (cancel) said unknown has been answered; the condition orders show it."
constexpr int kTextChangeAnswered = 9193;
constexpr int kTextCancelAnswered = 9194;

QString txt(int n) { return LTranslater::getTranstext(n); }
int fontSize() { return ScreensDpi::getInstance().getFontsize(); }
QString iniPath() { return SettingSingleton::getInstance()->getCurrentUserIni(); }

// A refused change or cancel, as today's orders tell theirs: the error table's text for its
// number, else the order system's own words, else that it gave none; never an empty box.
QString refusalText(const QV::RspInfoField& info)
{
    const QString number = QString::number(info.ErrorID);
    const QString table = OmsErrorMessage::errorMsg(number).trimmed();
    if (!table.isEmpty()) return QStringLiteral("%1 (%2)").arg(table, number);
    const QString words =
        QString::fromUtf8(info.ErrorMsg, int(strnlen(info.ErrorMsg, sizeof info.ErrorMsg))).trimmed();
    if (!words.isEmpty()) return txt(9696).arg(number, words);
    return txt(9660).arg(number);
}

// In the language of the moment, which a page built after a change of language shows.
QStringList headers()
{
    QStringList l;
    for (int n : {371, 372, 445, 446, 447, 448, 449, 450, 451, 452, 453, 454, 455, 456}) l << txt(n);
    l << QString();
    return l;
}
const Qt::Alignment kAlign[] = {kLeft,  kLeft,  kRight, kRight, kRight, kRight, kRight,
                                kRight, kRight, kRight, kRight, kRight, kRight, kRight};
const int kWidth[] = {100, 130, 80, 80, 140, 80, 80, 80, 160, 100, 160, 130, 130, 0};

template <typename T> int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

int cmpDouble(double a, double b)
{
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    return cmp(a, b);
}

int compareCondition(const TradeConditionNodeData& a, const TradeConditionNodeData& b, int key)
{
    switch (key) {
    case AppConditionWidget::ColCode: {
        const QByteArray x = a.code.toLocal8Bit(), y = b.code.toLocal8Bit();
        return cmp(std::strcmp(x.constData(), y.constData()), 0);
    }
    case AppConditionWidget::ColName: return cmp(QString::compare(a.name, b.name, Qt::CaseSensitive), 0);
    case AppConditionWidget::ColState: return cmp(a.status, b.status);
    case AppConditionWidget::ColTrigger: return cmpDouble(a.triggerPrice, b.triggerPrice);
    case AppConditionWidget::ColPrice: return cmpDouble(a.price, b.price);
    case AppConditionWidget::ColSide: return cmp(a.side, b.side);
    case AppConditionWidget::ColVolume: return cmp(a.volume, b.volume);
    case AppConditionWidget::ColEnd: return cmp(a.endTime, b.endTime);
    case AppConditionWidget::ColButtons: return cmp(a.triggerTime, b.triggerTime);
    case AppConditionWidget::ColInsert: return cmp(a.startTime, b.startTime);
    case AppConditionWidget::ColOrderId: return cmp(a.conditionOrderId, b.conditionOrderId);
    case AppConditionWidget::ColRealId: return cmp(a.realOrderId, b.realOrderId);
    case AppConditionWidget::ColInfo: return cmp(a.cancelInfo, b.cancelInfo);
    default: return 0;
    }
}

QTableWidgetItem* item(const QString& text, const QFont* font, Qt::Alignment align)
{
    auto* it = new QTableWidgetItem(text);
    if (font) it->setFont(*font);
    it->setTextAlignment(static_cast<int>(align));
    return it;
}

} // namespace

void AppConditionWidget::setModifyFactory(ModifyFactory factory) { g_conditionModifyFactory = std::move(factory); }

AppConditionWidget::AppConditionWidget(QWidget* parent) : AppTableBaseWidget(parent)
{
    m_font.setPixelSize(fontSize());
    setAttribute(Qt::WA_StyledBackground);
    m_selectedStock.exchange = -1;
    m_pActiveFilterBtn = new PRadioButton(QColor(QStringLiteral("#1D1F24")), txt(442), this, fontSize(), true);
    m_pFilledFilterBtn = new PRadioButton(QColor(QStringLiteral("#1D1F24")), txt(443), this, fontSize(), true);
    m_pClosedFilterBtn = new PRadioButton(QColor(QStringLiteral("#1D1F24")), txt(444), this, fontSize(), true);
    m_filterButtons << m_pActiveFilterBtn << m_pFilledFilterBtn << m_pClosedFilterBtn;
    m_pTable = new CustomTable(this);
    m_pTable->horizontalHeader()->setSectionsMovable(true);
    ElidedCellTips::install(m_pTable, m_pTable->horizontalHeader());
    m_pHeaderOrder = new TableHeaderOrder(this);
    m_pActiveFilterBtn->SetClicked(true);
    m_pCurrentFilterBtn = m_pActiveFilterBtn;
    m_nFilterType = 0;
    initHeader();

    setContextMenuPolicy(Qt::CustomContextMenu);
    m_pMenu = new QMenu(this);
    m_pModifyAction = m_pMenu->addAction(txt(457));
    m_pCancelAction = m_pMenu->addAction(txt(458));

    for (PRadioButton* b : m_filterButtons) connect(b, &PRadioButton::SigClicked, this, &AppConditionWidget::onFilterClicked);
    connect(this, &AppConditionWidget::sigUpdateUi, this, &AppConditionWidget::slotReload, Qt::QueuedConnection);
    connect(m_pTable, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem* it) { cancelRow(it->row()); });
    connect(m_pTable, &CustomTable::sigTableSort, this, &AppConditionWidget::onSort);
    connect(m_pTable, &CustomTable::SigKeyDelete, this, [this] {
        if (m_nFilterType == 0) cancelRow(m_pTable->currentRow());
    });
    connect(m_pTable->verticalScrollBar(), &QAbstractSlider::valueChanged, this, &AppConditionWidget::onScroll);
    connect(m_pTable->horizontalHeader(), &QHeaderView::sectionMoved, m_pHeaderOrder, &TableHeaderOrder::slotHeaderMoved);
    connect(m_pHeaderOrder, &TableHeaderOrder::sigHeaderOrder, this, [](const QString& text) {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("HeaderOrder/AppConditionWidget"), text);
    });
    connect(m_pTable, &QTableWidget::itemClicked, this, &AppConditionWidget::onRowClicked);
    // A current row moved by the keys is a pick; one the view moves (the first row made current
    // as the table takes the focus, a row removed under it) must not load another stock.
    connect(m_pTable, &QTableWidget::currentItemChanged, this, [this](QTableWidgetItem* it) {
        if (m_bKeyMove) onRowClicked(it);
    });
    m_pTable->installEventFilter(this);
    connect(this, &QWidget::customContextMenuRequested, this, &AppConditionWidget::onContextMenu);
    // The entries act on the order the menu was opened over, wherever it stands by then; one
    // that has left the table is left alone.
    connect(m_pModifyAction, &QAction::triggered, this, [this] {
        const int row = m_menuOrderId.isEmpty() ? -1 : rowOfOrder(m_menuOrderId);
        if (row >= 0 && m_nFilterType == 0) modifyRow(row);
    });
    connect(m_pCancelAction, &QAction::triggered, this, [this] {
        const int row = m_menuOrderId.isEmpty() ? -1 : rowOfOrder(m_menuOrderId);
        if (row >= 0 && m_nFilterType == 0) cancelRow(row);
    });

    OMSTradeChannel* ch = OMSTradeChannel::getInstance();
    const auto q = Qt::QueuedConnection;
    m_channelConnections << connect(ch, &OMSTradeChannel::sigRespConditionList, this, &AppConditionWidget::slotReload, q)
                         << connect(ch, &OMSTradeChannel::sigRespConditionRtn, this, &AppConditionWidget::slotPushed, q)
                         << connect(ch, &OMSTradeChannel::sigRespConditionUpdate, this,
                                    &AppConditionWidget::slotUpdateAnswer, q)
                         << connect(ch, &OMSTradeChannel::sigRespConditionCancel, this,
                                    &AppConditionWidget::slotCancelAnswer, q)
                         << connect(ch, &OMSTradeChannel::sigConditionCancelAnswered, this,
                                    &AppConditionWidget::slotCancelAnswered, q)
                         << connect(ch, &OMSTradeChannel::sigConditionRequestAwaiting, this,
                                    [this](int requestId, const QString& orderId, bool change) {
                                        if (change) onChangeAwaiting(requestId, orderId);
                                    }, q)
                         << connect(ch, &OMSTradeChannel::sigOrderAnswered, this,
                                    [this](int requestId, int errorId) { onRequestAnswered(requestId, errorId); }, q);
    m_cancelCall = [](const TradeConditionCancelData& data) { return OMSTradeChannel::getInstance()->reqConditionCancel(data); };
    m_clock.start();
    m_pDeadlineTimer = new QTimer(this);
    m_pDeadlineTimer->setInterval(200);
    connect(m_pDeadlineTimer, &QTimer::timeout, this, &AppConditionWidget::checkDeadlines);
}

bool AppConditionWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pTable && event->type() == QEvent::KeyPress) {
        // The table moves its current row after this filter: that move is the user's pick.
        m_bKeyMove = true;
        QTimer::singleShot(0, this, [this] { m_bKeyMove = false; });
    }
    return AppTableBaseWidget::eventFilter(watched, event);
}

qint64 AppConditionWidget::now() const { return m_now ? m_now() : m_clock.elapsed(); }

AppConditionWidget::~AppConditionWidget()
{
    for (const auto& c : m_channelConnections) disconnect(c);
}

void AppConditionWidget::initHeader()
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    m_pTable->setColumnCount(Columns);
    const QString order = ini.value(QStringLiteral("HeaderOrder/AppConditionWidget")).toString();
    m_pTable->setHeader(m_pHeaderOrder->getOrderHeader(headers(), order));
    for (int c = 0; c < ColInfo; ++c) {
        m_pTable->setColumnHeaderAlignment(column(c), kAlign[c]);
        m_pTable->setColumnWidth(column(c), kWidth[c]);
    }
    m_pTable->setColumnHeaderAlignment(column(ColInfo), kRight);
    fitFixedTexts();
    BlankColumnFill::install(m_pTable, column(ColStretch));
}

void AppConditionWidget::fitFixedTexts()
{
    // The kind and market-price texts are the page's own: their columns take them whole in
    // either language (the design widths fit the Chinese ones), as do their headers.
    const QFontMetrics cells(m_font);
    const QFontMetrics titles(m_pTable->horizontalHeader()->font());
    const int pad = 24;
    int kind = qMax(kWidth[ColKind], titles.horizontalAdvance(txt(446)) + pad);
    for (int k = 1; k <= 5; ++k) kind = qMax(kind, cells.horizontalAdvance(getConditionKindText(k)) + pad);
    const int price = qMax(qMax(kWidth[ColPrice], cells.horizontalAdvance(txt(492)) + pad),
                           titles.horizontalAdvance(txt(448)) + pad);
    m_pTable->setColumnWidth(column(ColKind), kind);
    m_pTable->setColumnWidth(column(ColPrice), price);
}

int AppConditionWidget::column(int design) const
{
    return const_cast<TableHeaderOrder*>(m_pHeaderOrder)->getLogicalColumn(design);
}

void AppConditionWidget::resizeEvent(QResizeEvent* event)
{
    AppTableBaseWidget::resizeEvent(event);
    m_pActiveFilterBtn->move(10, 8);
    m_pFilledFilterBtn->move(m_pActiveFilterBtn->geometry().right() + 5, 8);
    m_pClosedFilterBtn->move(m_pFilledFilterBtn->geometry().right() + 5, 8);
    const int top = m_pActiveFilterBtn->geometry().bottom() + 8;
    m_pTable->setGeometry(1, top, width() - 2, height() - top);
}

// --- Host operations -------------------------------------------------------------------

void AppConditionWidget::clearSelectState()
{
    m_pTable->clearSelection();
    m_selectedStock.code.clear();
    m_selectedStock.exchange = -1;
}

void AppConditionWidget::clearTableData()
{
    m_conditionList.clear();
    m_showList.clear();
}

void AppConditionWidget::reqTableData()
{
    TradeConditionReqData req;
    req.account = SystemSingleton::getInstance()->getFoundsAccount();
    QtConcurrent::run([req] { OMSTradeChannel::getInstance()->reqConditionList(req); });
}

void AppConditionWidget::setTradeLogin(bool on)
{
    m_bTradeLogin = on;
    const QString account = SystemSingleton::getInstance()->getFoundsAccount();
    if (!on || account != m_account) {
        // Nothing of the previous session stays or comes back.
        clearTableData();
        clearData();
        m_cancelling.clear();
        m_changing.clear();
        m_changeRequests.clear();
        m_unknownKinds.clear();
        m_unknown.clear();
        m_unknownNamed.clear();
    }
    // A login again to the same account keeps the cancels under way: their answers, reports or
    // deadlines settle them.
    m_account = on ? account : QString();
}

void AppConditionWidget::showPage()
{
    m_pTable->setFocus(Qt::OtherFocusReason);
    if (isHidden()) return;
    rebuild(true);
}

void AppConditionWidget::clearData()
{
    if (m_pTable->rowCount() > 0) {
        m_pTable->clearRow();
        m_conditionList.clear();
        m_bRewriteRows = true;
        m_nShowCount = kPage;
    }
    m_showList.clear();
}

void AppConditionWidget::selectFirstFilter() { emit m_pActiveFilterBtn->SigClicked(); }

void AppConditionWidget::reSetSize()
{
    m_font.setPixelSize(fontSize());
    for (PRadioButton* b : m_filterButtons) b->ReSetSize(fontSize());
    m_pTable->ReSetSize();
    fitFixedTexts();
    m_pTable->setFocus(Qt::OtherFocusReason);
    if (!isHidden()) rebuild(true);
}

// --- Filter, limit, sort, refill -----------------------------------------------------

bool AppConditionWidget::inFilter(int filter, int state)
{
    switch (filter) {
    case 0: return state == '0' || state == '1';
    case 1: return state == '2';
    case 2: return state == '3' || state == '4' || state == '5';
    default: return false;
    }
}

void AppConditionWidget::rebuild(bool clearFirst)
{
    if (clearFirst && m_pTable->rowCount() > 0) {
        m_pTable->clearRow();
        m_showList.clear();
        m_bRewriteRows = true;
        m_nShowCount = kPage;
    }
    filterLimitSortRefill();
}

void AppConditionWidget::filterLimitSortRefill()
{
    m_showList.clear();
    for (const auto& d : m_conditionList) {
        if (inFilter(m_nFilterType, d.status)) m_showList << d;
    }
    if (m_nFilterType == 0) m_bRewriteRows = true;
    if (m_showList.size() > m_nShowCount) m_showList = m_showList.mid(m_showList.size() - m_nShowCount);
    sortShowList();
    refill();
    m_bRewriteRows = m_nFilterType == 0;
}

void AppConditionWidget::sortShowList()
{
    const int visual = m_pTable->getSortCoulunm();
    int key = visual < 0 ? -1 : m_pHeaderOrder->getLogicalByVisual(visual);
    Qt::SortOrder order = m_pTable->sortIndicatorOrder();
    if (key < 0) {
        key = ColInsert;
        order = Qt::DescendingOrder;
    }
    if (m_nFilterType == 0 && key == ColButtons) return;
    if (order == Qt::AscendingOrder)
        std::sort(m_showList.begin(), m_showList.end(),
                  [key](const auto& a, const auto& b) { return compareCondition(a, b, key) < 0; });
    else
        std::sort(m_showList.begin(), m_showList.end(),
                  [key](const auto& a, const auto& b) { return compareCondition(b, a, key) < 0; });
}

int AppConditionWidget::rowOfOrder(const QString& orderId) const
{
    const int c = column(ColCode);
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        QTableWidgetItem* it = m_pTable->item(row, c);
        if (it && it->data(RoleOrderId).toString() == orderId) return row;
    }
    return -1;
}

TradeConditionNodeData AppConditionWidget::recordAt(int row) const
{
    QTableWidgetItem* it = m_pTable->item(row, column(ColCode));
    return it ? it->data(RoleRecord).value<TradeConditionNodeData>() : TradeConditionNodeData();
}

OperateButtons* AppConditionWidget::buttonsAt(int row) const
{
    QTableWidgetItem* it = m_pTable->item(row, column(ColButtons));
    return it ? static_cast<OperateButtons*>(it->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

void AppConditionWidget::refill()
{
    QStringList ids;
    const int c = column(ColCode);
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        QTableWidgetItem* it = m_pTable->item(row, c);
        ids << (it ? it->data(RoleOrderId).toString() : QString());
    }
    for (int i = 0; i < m_showList.size(); ++i) {
        const TradeConditionNodeData& d = m_showList.at(i);
        if (ids.removeOne(d.conditionOrderId)) {
            if (m_bRewriteRows) rewriteRow(i, d);
        } else {
            m_pTable->insertRow(i);
            m_pTable->myUpdateGeometry();
            fillRow(i, d);
        }
    }
    for (const QString& id : ids) {
        const int row = rowOfOrder(id);
        if (row >= 0) {
            removeButtons(row);
            m_pTable->removeRow(row);
        }
    }
}

QString AppConditionWidget::triggerText(const TradeConditionNodeData& d)
{
    double value = d.triggerPrice;
    if (d.conditionType == 3) value = d.offsetValue;
    else if (d.conditionType == 4) value = d.offsetValue * 100;
    bool typeFive = false;
    const int decimals = d.conditionType == 4
                             ? 2
                             : Utility::getPrecision(Utility::convertKey(d.code, d.exchange), typeFive, value);
    return getConditionTriggerText(d.priceReference, d.compareOperator, d.conditionType, d.offsetType)
        .arg(Utility::doubleToString(value, decimals));
}

void AppConditionWidget::fillRow(int row, const TradeConditionNodeData& d)
{
    auto* code = item(getCodeText(d.code, d.exchange, d.securityKind), &m_font, kLeft);
    code->setData(RoleRecord, QVariant::fromValue(d));
    code->setData(RoleWaiting, d.status == '0');
    code->setData(RoleOrderId, d.conditionOrderId);
    m_pTable->setItem(row, column(ColCode), code);
    m_pTable->setItem(row, column(ColName), item(d.name, nullptr, kLeft));
    m_pTable->setItem(row, column(ColState), item(QString(), &m_font, kRight));
    auto* state = new MyCellWidget(getConditionStateText(d.status), this);
    // A waiting order's state also tells its change or cancel under way or unknown, whole in
    // its tip where the column is narrower.
    if (m_nFilterType == 0) state->setElidedText(stateShown(d), QString());
    state->setColorProperty(getConditionStateStyleName(d.status));
    state->setShowTip(d.status == '3');
    if (m_nFilterType == 2) state->setToolTip(plainToolTip(d.cancelInfo));
    m_pTable->setCellWidget(row, column(ColState), state);
    m_pTable->setItem(row, column(ColKind), item(getConditionKindText(d.conditionType), &m_font, kRight));
    m_pTable->setItem(row, column(ColTrigger), item(triggerText(d), &m_font, kRight));
    const QString price = d.price == 0 ? txt(492)
                                       : Utility::doubleToString(d.price, Utility::getEntrustPrec(
                                                                              Utility::convertKey(d.code, d.exchange), d.price));
    m_pTable->setItem(row, column(ColPrice), item(price, &m_font, kRight));
    m_pTable->setItem(row, column(ColSide), item(QString(), &m_font, kRight));
    auto* side = new MyCellWidget(getDirectionOffsetText(d.side, d.openClose), this);
    side->setColorProperty(getDirectionColorName(0, d.side));
    m_pTable->setCellWidget(row, column(ColSide), side);
    m_pTable->setItem(row, column(ColVolume), item(QString::number(d.volume), &m_font, kRight));
    m_pTable->setItem(row, column(ColEnd), item(d.endTimeText, &m_font, kRight));
    auto* buttonsItem = item(m_nFilterType == 0 ? QString() : d.secondStampText, &m_font, kRight);
    buttonsItem->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
    m_pTable->setItem(row, column(ColButtons), buttonsItem);
    if (m_nFilterType == 0 && d.status == '0') {
        OperateButtons* b = makeButtons(row);
        buttonsItem->setData(Qt::UserRole, QVariant::fromValue<QObject*>(b));
        m_pTable->setCellWidget(row, column(ColButtons), b);
    }
    m_pTable->setItem(row, column(ColInsert), item(d.firstStampText, &m_font, kRight));
    m_pTable->setItem(row, column(ColOrderId), item(d.conditionOrderId, &m_font, kRight));
    m_pTable->setItem(row, column(ColRealId), item(d.realOrderId, &m_font, kRight));
    auto* info = item(m_nFilterType == 2 ? d.cancelInfo : QString(), &m_font, kRight);
    if (m_nFilterType == 2) info->setToolTip(plainToolTip(d.cancelInfo));
    m_pTable->setItem(row, column(ColInfo), info);
}

void AppConditionWidget::rewriteRow(int row, const TradeConditionNodeData& d)
{
    OperateButtons* buttons = buttonsAt(row);
    auto* state = qobject_cast<MyCellWidget*>(m_pTable->cellWidget(row, column(ColState)));
    auto* side = qobject_cast<MyCellWidget*>(m_pTable->cellWidget(row, column(ColSide)));
    QTableWidgetItem* code = m_pTable->item(row, column(ColCode));
    if (!code || !state || !side) return;
    code->setText(getCodeText(d.code, d.exchange, d.securityKind));
    code->setData(RoleRecord, QVariant::fromValue(d));
    code->setData(RoleWaiting, d.status == '0');
    code->setData(RoleOrderId, d.conditionOrderId);
    m_pTable->item(row, column(ColName))->setText(d.name);
    state->setElidedText(stateShown(d), m_nFilterType == 2 ? plainToolTip(d.cancelInfo) : QString());
    state->setColorProperty(getConditionStateStyleName(d.status));
    state->setShowTip(d.status == '3');
    if (m_nFilterType == 2) state->setToolTip(plainToolTip(d.cancelInfo));
    side->setText(getDirectionOffsetText(d.side, d.openClose));
    side->setColorProperty(getDirectionColorName(0, d.side));
    m_pTable->item(row, column(ColKind))->setText(getConditionKindText(d.conditionType));
    m_pTable->item(row, column(ColTrigger))->setText(triggerText(d));
    m_pTable->item(row, column(ColPrice))
        ->setText(d.price == 0 ? txt(492)
                               : Utility::doubleToString(d.price, Utility::getEntrustPrec(
                                                                      Utility::convertKey(d.code, d.exchange), d.price)));
    m_pTable->item(row, column(ColVolume))->setText(QString::number(d.volume));
    m_pTable->item(row, column(ColEnd))->setText(d.endTimeText);
    QTableWidgetItem* buttonsItem = m_pTable->item(row, column(ColButtons));
    if (buttons && d.status == '0') {
        buttons->setButtonsEnabled(!isCancelling(d.conditionOrderId));
        buttons->setVisible(true);
        buttons->setRow(row);
    } else if (buttons) {
        removeButtons(row);
    } else if (d.status == '0' && m_nFilterType == 0) {
        OperateButtons* b = makeButtons(row);
        buttonsItem->setData(Qt::UserRole, QVariant::fromValue<QObject*>(b));
        m_pTable->setCellWidget(row, column(ColButtons), b);
    } else if (m_nFilterType != 0) {
        buttonsItem->setText(d.secondStampText);
    }
    m_pTable->item(row, column(ColInsert))->setText(d.firstStampText);
    m_pTable->item(row, column(ColOrderId))->setText(d.conditionOrderId);
    m_pTable->item(row, column(ColRealId))->setText(d.realOrderId);
    QTableWidgetItem* info = m_pTable->item(row, column(ColInfo));
    info->setText(m_nFilterType == 2 ? d.cancelInfo : QString());
    if (m_nFilterType == 2) info->setToolTip(plainToolTip(d.cancelInfo));
}

OperateButtons* AppConditionWidget::makeButtons(int row)
{
    auto* b = new OperateButtons(m_pTable, row);
    connect(b, &OperateButtons::sigChangeClicked, this, [this, b] { modifyRow(rowOfButtons(b)); });
    connect(b, &OperateButtons::sigRevokeClicked, this, [this, b] {
        const int r = rowOfButtons(b);
        if (r >= 0) cancelRow(r);
    });
    b->setButtonsEnabled(!isCancelling(recordAt(row).conditionOrderId));
    b->setVisible(true);
    return b;
}

void AppConditionWidget::removeButtons(int row)
{
    if (OperateButtons* b = buttonsAt(row)) {
        // Never a bare disconnect(): the style sheet must still hear of the widget's end.
        b->disconnect(this);
        m_pTable->setCellWidget(row, column(ColButtons), nullptr);
        if (QTableWidgetItem* it = m_pTable->item(row, column(ColButtons)))
            it->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
    }
}

int AppConditionWidget::rowOfButtons(const QObject* buttons) const
{
    const int c = column(ColButtons);
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        QTableWidgetItem* it = m_pTable->item(row, c);
        if (it && it->data(Qt::UserRole).value<QObject*>() == buttons) return row;
    }
    return -1;
}

// --- Channel --------------------------------------------------------------------------

void AppConditionWidget::slotReload()
{
    if (!m_bTradeLogin) return;
    m_conditionList = OMSTradeChannel::getInstance()->getCondition();
    if (isHidden()) return;
    filterLimitSortRefill();
}

void AppConditionWidget::slotPushed(TradeConditionNodeData r)
{
    // A push after logout (or for a session that ended) must not bring the previous
    // account's orders back.
    if (!m_bTradeLogin) return;
    bool replaced = false;
    for (auto& d : m_conditionList) {
        if (d.conditionOrderId == r.conditionOrderId) {
            d = r;
            replaced = true;
            break;
        }
    }
    if (!replaced) m_conditionList << r;
    if (m_changing.contains(r.conditionOrderId) || m_unknownKinds.value(r.conditionOrderId, false)) {
        // A report of the order is the outcome of its change.
        settleChange(r.conditionOrderId);
        settleUnknown(r.conditionOrderId);
    }
    if (r.status != '0' && r.status != '1') {
        // The report shows what became of the order: its cancel is no longer under way, and an
        // "outcome unknown" about it has been overtaken.
        if (m_cancelling.contains(r.conditionOrderId)) settleCancel(r.conditionOrderId);
        settleUnknown(r.conditionOrderId);
    }
    const int row = rowOfOrder(r.conditionOrderId);
    const bool match = inFilter(m_nFilterType, r.status);
    if (match && row >= 0) {
        for (auto& d : m_showList) {
            if (d.conditionOrderId == r.conditionOrderId) d = r;
        }
        if (m_bRewriteRows) rewriteRow(row, r);
    } else if (row >= 0) {
        for (int i = 0; i < m_showList.size(); ++i) {
            if (m_showList.at(i).conditionOrderId == r.conditionOrderId) {
                m_showList.removeAt(i);
                break;
            }
        }
        removeButtons(row);
        m_pTable->removeRow(row);
    } else if (match) {
        slotReload();
    }
}

void AppConditionWidget::slotUpdateAnswer(QV::RspInfoField info)
{
    if (info.ErrorID == 0) return;
    // The error table's text, else the order system's words, else the number: told as it is.
    notice(-1, txt(463), txt(464) + QStringLiteral(":   ") + refusalText(info));
}

void AppConditionWidget::slotCancelAnswered(QString orderId, int errorId)
{
    // The channel matched the answer to its request: it settles that order's cancel only.
    if (m_cancelling.contains(orderId)) settleCancel(orderId);
    settleUnknown(orderId, errorId != 0 && errorId != OMSTradeChannel::kNotOnOrderList);
}

void AppConditionWidget::slotCancelAnswer(QV::RspInfoField info)
{
    // Its text only: which cancel it answers comes with slotCancelAnswered.
    if (info.ErrorID == 0) return;
    notice(-1, txt(465), txt(464) + QStringLiteral(":   ") + refusalText(info));
}

void AppConditionWidget::slotRespCancelCondition(ReceiveNomalHeader&, QString&) {}

// --- User actions --------------------------------------------------------------------

void AppConditionWidget::onFilterClicked()
{
    auto* button = qobject_cast<PRadioButton*>(sender());
    if (!button || button == m_pCurrentFilterBtn) return;
    button->SetClicked(true);
    m_pCurrentFilterBtn->ClearState();
    m_pCurrentFilterBtn = button;
    m_nFilterType = m_filterButtons.indexOf(button);
    setButtonsColumn(m_nFilterType);
    rebuild(true);
}

void AppConditionWidget::setButtonsColumn(int filter)
{
    const int c = column(ColButtons);
    const int text = filter == 0 ? 452 : (filter == 1 ? 459 : 985);
    if (QTableWidgetItem* h = m_pTable->horizontalHeaderItem(c)) h->setText(txt(text));
    m_pTable->setColumnWidth(c, filter == 0 ? 100 : 160);
    m_bRewriteRows = filter == 0;
}

void AppConditionWidget::onRowClicked(QTableWidgetItem* it)
{
    if (!it) return;
    const TradeConditionNodeData d = recordAt(it->row());
    if (d.code == m_selectedStock.code && d.exchange == m_selectedStock.exchange) return;
    pickRowStock(m_selectedStock, d.code, d.name, d.exchange);
    emit sigConditionClick(m_selectedStock);
}

void AppConditionWidget::onSort()
{
    if (m_conditionList.isEmpty()) return;
    m_bRewriteRows = true;
    QString current;
    if (m_pTable->currentRow() >= 0) current = recordAt(m_pTable->currentRow()).conditionOrderId;
    filterLimitSortRefill();
    int k = -1;
    for (int i = 0; i < m_showList.size(); ++i) {
        if (m_showList.at(i).conditionOrderId == current) k = i;
    }
    if (!current.isEmpty() && k >= 0) {
        m_pTable->setCurrentItem(m_pTable->item(k, column(ColCode)));
        m_pTable->verticalScrollBar()->setValue(0);
    }
}

void AppConditionWidget::onScroll(int value)
{
    if (value != 0 && value == m_pTable->verticalScrollBar()->maximum()) {
        m_nShowCount += kPage;
        filterLimitSortRefill();
    }
}

void AppConditionWidget::onContextMenu(const QPoint& pos)
{
    if (m_nFilterType != 0) return;
    const QPoint inView = m_pTable->viewport()->mapFrom(this, pos);
    QTableWidgetItem* it = m_pTable->itemAt(inView);
    if (!it || inView.y() < 0) {
        m_menuOrderId.clear();
        return;
    }
    m_menuOrderId = recordAt(it->row()).conditionOrderId;
    const bool busy = isCancelling(m_menuOrderId);
    m_pModifyAction->setEnabled(!busy);
    m_pCancelAction->setEnabled(!busy);
    m_pMenu->exec(QCursor::pos());
}

void AppConditionWidget::cancelRow(int row)
{
    if (checkTradeLock()) return;
    if (m_nFilterType != 0 || !m_bTradeLogin || row < 0 || row >= m_pTable->rowCount()) return;
    const TradeConditionNodeData d = recordAt(row);
    const QString id = d.conditionOrderId;
    // One cancel per order at a time; repeats while it is asked or sent do nothing.
    if (id.isEmpty() || isCancelling(id)) return;
    if (m_unknownKinds.contains(id)) {
        // After one of unknown outcome: one question, whatever the flags say.
        if (!confirmRepeat(d, false)) return;
        bool waiting = false;
        for (const auto& c : m_conditionList) {
            if (c.conditionOrderId == id) waiting = inFilter(0, c.status);
        }
        if (!waiting || !m_bTradeLogin || isCancelling(id)) return;
    } else if (ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::CancelOrderWindow)) {
        // The question names the order it is about.
        const QString text = txt(702) + QStringLiteral("\n") + getCodeText(d.code, d.exchange, d.securityKind)
                             + QLatin1Char(' ') + d.name + QStringLiteral("  ") + getConditionKindText(d.conditionType)
                             + QStringLiteral("  ") + triggerText(d) + QStringLiteral("\n") + txt(454)
                             + QStringLiteral(": ") + id;
        m_asking.insert(id);
        setRowButtonsEnabled(id);
        const int answer = m_prompt ? m_prompt(txt(465), text)
                                    : TradePrompts::DataBase(ReadLocalDataBase::CancelOrderWindow, txt(465), text, false, this);
        m_asking.remove(id);
        setRowButtonsEnabled(id);
        if (answer != 1) return;
        // Fired or ended while the user decided: nothing left to cancel.
        bool waiting = false;
        for (const auto& c : m_conditionList) {
            if (c.conditionOrderId == id) waiting = inFilter(0, c.status);
        }
        if (!waiting) return;
    }
    if (!(m_connected ? m_connected() : OMSTradeChannel::getInstance()->isomsConnect())) {
        notice(-1, txt(394), txt(922));
        return;
    }
    TradeConditionCancelData data;
    data.account = SystemSingleton::getInstance()->getFoundsAccount();
    data.conditionOrderId = id;
    // Under way from here: its deadline starts as it leaves.
    m_cancelling.insert(id, now() + m_answerLimitMs);
    setRowButtonsEnabled(id);
    if (!m_pDeadlineTimer->isActive()) m_pDeadlineTimer->start();
    // The call runs on the pool; its result comes back queued, the GUI thread never waits.
    QPointer<AppConditionWidget> self(this);
    const CancelCall call = m_cancelCall;
    QtConcurrent::run([self, call, data, id] {
        const int result = call ? call(data) : -4;
        QMetaObject::invokeMethod(qApp, [self, id, result] {
            if (self) self->onCancelDone(id, result);
        }, Qt::QueuedConnection);
    });
}

void AppConditionWidget::onCancelDone(const QString& orderId, int result)
{
    if (result != 0 && m_cancelling.contains(orderId)) {
        // Not sent: there is no answer to wait for.
        settleCancel(orderId);
        if (result != -99999) {
            if (m_notice) m_notice(result, txt(462), condResultText(result));
            else showCondResultInfo(result, txt(462), true, true);
        }
    }
    // Sent: the order stays marked until its answer, its report or its deadline.
}

void AppConditionWidget::settleCancel(QString orderId)
{
    m_cancelling.remove(orderId);
    setRowButtonsEnabled(orderId);
    if (m_cancelling.isEmpty() && m_changing.isEmpty()) m_pDeadlineTimer->stop();
}

void AppConditionWidget::setRowButtonsEnabled(const QString& orderId)
{
    const int row = rowOfOrder(orderId);
    if (OperateButtons* b = row >= 0 ? buttonsAt(row) : nullptr) b->setButtonsEnabled(!isCancelling(orderId));
    // The state says the change or cancel under way, or of unknown outcome.
    if (m_nFilterType != 0) return;
    if (auto* state = row >= 0 ? qobject_cast<MyCellWidget*>(m_pTable->cellWidget(row, column(ColState))) : nullptr)
        state->setElidedText(stateShown(recordAt(row)), QString());
}

QString AppConditionWidget::stateShown(const TradeConditionNodeData& d) const
{
    const QString state = getConditionStateText(d.status);
    if (d.status != '0') return state;
    const QString& id = d.conditionOrderId;
    int text = 0;
    if (m_changing.contains(id)) text = 9691;
    else if (m_cancelling.contains(id)) text = 9690;
    else if (m_unknownKinds.contains(id)) text = m_unknownKinds.value(id) ? 9693 : 9692;
    if (text == 0) return state;
    const QString shown = txt(text);
    return shown.contains(QLatin1String("%1")) ? shown.arg(state) : state;
}

void AppConditionWidget::checkDeadlines()
{
    const qint64 t = now();
    QStringList late;
    for (auto it = m_cancelling.cbegin(); it != m_cancelling.cend(); ++it) {
        if (it.value() <= t) late << it.key();
    }
    // No answer in time: the outcome is unknown, not failed; the order's later reports still
    // show what became of it, and it may be acted on again.
    for (const QString& id : late) {
        settleCancel(id);
        m_unknownKinds.insert(id, false);
        setRowButtonsEnabled(id);
        m_unknown.add(id);
        nameUnknown(id, false);
    }
    QStringList lateChanges;
    for (auto it = m_changing.cbegin(); it != m_changing.cend(); ++it) {
        if (it.value() <= t) lateChanges << it.key();
    }
    for (const QString& id : lateChanges) {
        // No longer under way, but its request stays known: its late answer, or the list read
        // after a lost link that shows it, settles it.
        m_changing.remove(id);
        if (m_cancelling.isEmpty() && m_changing.isEmpty()) m_pDeadlineTimer->stop();
        m_unknownKinds.insert(id, true);
        setRowButtonsEnabled(id);
        m_unknown.add(id);
        nameUnknown(id, true);
    }
    if (late.isEmpty() && lateChanges.isEmpty()) return;
    if (m_notice) m_notice(-1, txt(394), txt(9160));
    m_unknown.show(txt(394), composeUnknownNotice(), fontSize());
}

void AppConditionWidget::nameUnknown(const QString& orderId, bool change)
{
    const int row = rowOfOrder(orderId);
    QString order = orderId;
    if (row >= 0) {
        const TradeConditionNodeData d = recordAt(row);
        order = getCodeText(d.code, d.exchange, d.securityKind) + QLatin1Char(' ') + d.name;
    }
    m_unknownNamed.insert(orderId, txt(change ? 9693 : 9692).arg(order));
    m_unknownOrderNames.insert(orderId, order);
}

QString AppConditionWidget::composeUnknownNotice() const
{
    // Each order the notice stands for, by name and what was asked of it, then what follows.
    QStringList ids = m_unknown.orders();
    std::sort(ids.begin(), ids.end());
    QStringList lines;
    for (const QString& id : ids) lines << m_unknownNamed.value(id, id);
    lines << txt(9160);
    return lines.join(QLatin1Char('\n'));
}

void AppConditionWidget::settleUnknown(const QString& orderId, bool refused)
{
    const auto kind = m_unknownKinds.constFind(orderId);
    const bool wasUnknown = kind != m_unknownKinds.constEnd();
    const bool change = wasUnknown && kind.value();
    if (m_unknownKinds.remove(orderId) != 0) setRowButtonsEnabled(orderId);
    m_unknown.settle(orderId);
    m_unknownNamed.remove(orderId);
    const QString order = m_unknownOrderNames.take(orderId);
    if (m_unknown.widget()) m_unknown.setText(composeUnknownNotice(), fontSize());
    // Its unknown notice may be closed, or go now with its last order: the trader learns that
    // the outcome came, and where it shows, whether or not the row is in view.
    if (wasUnknown && !refused) tellAnswered(txt(change ? kTextChangeAnswered : kTextCancelAnswered).arg(order.isEmpty() ? orderId : order));
}

void AppConditionWidget::tellAnswered(const QString& line)
{
    if (m_notice) return m_notice(-1, txt(516), line);
    // Beside the trader's work, not modal; in the one notice of the login again and the orders
    // gone, which a list read after a lost link brings at the same moment, never a box of its
    // own stacked over that one; later lines join it while it is up.
    GoneOrdersNotice::open(txt(516), line);
}

void AppConditionWidget::settleChange(QString orderId)
{
    if (m_changing.remove(orderId) == 0) return;
    for (auto it = m_changeRequests.begin(); it != m_changeRequests.end();) {
        if (it.value() == orderId) it = m_changeRequests.erase(it);
        else ++it;
    }
    setRowButtonsEnabled(orderId);
    if (m_cancelling.isEmpty() && m_changing.isEmpty()) m_pDeadlineTimer->stop();
}

void AppConditionWidget::onChangeAwaiting(int requestId, const QString& orderId)
{
    if (!m_bTradeLogin || orderId.isEmpty()) return;
    // Under way from here: no second change or cancel of the order until its outcome; its
    // deadline runs from when it left.
    m_changing.insert(orderId, now() + m_answerLimitMs);
    m_changeRequests.insert(requestId, orderId);
    while (m_changeRequests.size() > 64) m_changeRequests.erase(m_changeRequests.begin());
    setRowButtonsEnabled(orderId);
    if (!m_pDeadlineTimer->isActive()) m_pDeadlineTimer->start();
}

void AppConditionWidget::onRequestAnswered(int requestId, int errorId)
{
    const QString orderId = m_changeRequests.take(requestId);
    if (orderId.isEmpty()) return;
    // The answer of an earlier change, of unknown outcome, while its repeat is under way ends
    // its own wait only: the repeat is settled by its own answer.
    if (m_changing.contains(orderId)) {
        for (auto it = m_changeRequests.cbegin(); it != m_changeRequests.cend(); ++it)
            if (it.value() == orderId && it.key() > requestId) return;
    }
    settleChange(orderId);
    // A refusal is told by its own notice.
    if (m_unknownKinds.value(orderId, false))
        settleUnknown(orderId, errorId != 0 && errorId != OMSTradeChannel::kNotOnOrderList);
}

bool AppConditionWidget::confirmRepeat(const TradeConditionNodeData& d, bool change)
{
    const QString text = getCodeText(d.code, d.exchange, d.securityKind) + QLatin1Char(' ') + d.name
                         + QLatin1Char('\n') + txt(change ? 9695 : 9694);
    // Titled as the change window of the order is.
    const QString title = change ? txt(d.conditionType == 5 ? 461 : 973) : txt(465);
    m_asking.insert(d.conditionOrderId);
    setRowButtonsEnabled(d.conditionOrderId);
    const int answer = m_prompt ? m_prompt(title, text) : showInfo(title, text, fontSize(), true, false, this);
    m_asking.remove(d.conditionOrderId);
    setRowButtonsEnabled(d.conditionOrderId);
    return answer == 1;
}

void AppConditionWidget::modifyRow(int row)
{
    if (checkTradeLock() || row < 0 || row >= m_pTable->rowCount()) return;
    if (m_pModifyWindow && m_pModifyWindow->isVisible()) return; // one condition modify window at a time
    const TradeConditionNodeData d = recordAt(row);
    // One change or cancel of an order at a time; after one of unknown outcome, asked first.
    if (isCancelling(d.conditionOrderId)) return;
    if (m_unknownKinds.contains(d.conditionOrderId)) {
        if (!confirmRepeat(d, true)) return;
        const int still = rowOfOrder(d.conditionOrderId);
        if (still < 0 || !m_bTradeLogin || isCancelling(d.conditionOrderId)) return;
        row = still;
    }
    const StockSearch stock = d.exchange == 9 ? StockSearchCache::getInstance()->usGet(d.code)
                                              : StockSearchCache::getInstance()->quickGet(d.code, d.exchange);
    if (stock.kind == -1) {
        // No instrument for the window to check the steps and lots against.
        notice(-1, txt(394), txt(9161));
        return;
    }
    if (!g_conditionModifyFactory) return;
    ModifyRequest request;
    request.title = d.conditionType == 5 ? txt(461) : txt(973);
    request.conditionKind = d.conditionType;
    request.stock = stock;
    request.order = d;
    request.value = (d.conditionType == 3 || d.conditionType == 4) ? d.offsetValue : d.triggerPrice;
    QWidget* window = g_conditionModifyFactory(this, request);
    if (!window) return;
    m_pModifyWindow = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    window->move(area.center().x() - window->width() / 2, area.center().y() - window->height() / 2);
    window->show();
    window->raise();
    window->activateWindow();
}

void AppConditionWidget::notice(int code, const QString& title, const QString& text)
{
    if (m_notice) return m_notice(code, title, text);
    if (code < 0 && title == txt(394)) {
        showInfo(title, text, fontSize(), true, true, nullptr);
        return;
    }
    showResultInfo(code, title, text, true, true);
}
