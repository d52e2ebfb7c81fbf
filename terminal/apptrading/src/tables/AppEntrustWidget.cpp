#include "AppEntrustWidget.h"

#include "ChgPriceView.h"
#include "ElidedCellTips.h"
#include "GoneOrdersNotice.h"
#include "LineTip.h"
#include "MyCellWidget.h"
#include "OperateButtons.h"
#include "TradePrompts.h"
#include "TradeText.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/ReadLocalDataBase.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/NoFocusDelegate.h>
#include <SarvikChartLib/OptionMenu.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SarvikChartLib/TableHeaderOrder.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/LogMacros.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const kLog = "";
Qt::HANDLE g_guiThread = nullptr;
AppEntrustWidget::ModifyFactory g_modifyFactory;

constexpr int kNumberRole = 14;
constexpr int kFirstModifySlot = 28;
constexpr int kModifySlots = 5;
constexpr int kOptionKind = 0x20000;
// The status and status information of an order sent and not yet reported.
constexpr int kTextSent = 9670;
constexpr int kTextSentUnknown = 9671;
constexpr int kTextSentInfo = 9672;
constexpr int kTextSentUnknownInfo = 9673;
// A row's change or cancel under way or of unknown outcome, and the question before a repeat.
constexpr int kTextCancelSent = 9690;
constexpr int kTextChangeSent = 9691;
constexpr int kTextCancelUnknown = 9692;
constexpr int kTextChangeUnknown = 9693;
constexpr int kTextRepeatCancel = 9694;
constexpr int kTextRepeatChange = 9695;
bool isFinalStatus(int status) { return status >= 4 && status <= 7; }
// A refused change or cancel: the order system's words, and the texts without a reason given.
constexpr int kTextRefusedWithWords = 9696;
constexpr int kTextCancelRefused = 9697;
constexpr int kTextChangeRefused = 9698;
constexpr int kTextNoReason = 9660;
// A change the page cannot send: another request of the order is under way; a quantity the
// change record cannot carry (it holds whole shares only).
constexpr int kTextChangeNotSentBusy = 9688;
constexpr int kTextChangeNotSentFraction = 9689;
bool wholeQuantity(double v) { return std::isfinite(v) && std::floor(v) == v; }

// Ids of the order system are printable: a sent order's row key cannot be one of them.
const QChar kSentMark(0x1F);

QString sentOrderKey(int requestId) { return kSentMark + QString::number(requestId); }
bool sameSentOrder(const TradeEntrustNodeData& sent, const TradeEntrustNodeData& row)
{
    return row.code == sent.code && row.side == sent.side && row.volume == sent.volume
           && std::fabs(row.price - sent.price) < 1e-9;
}
// The order id column: a sent order has none yet.
QString shownOrderId(const TradeEntrustNodeData& d) { return AppEntrustWidget::isSentOrder(d) ? QString() : d.orderId; }
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

QString txt(int n) { return LTranslater::getTranstext(n); }
int fontSize() { return ScreensDpi::getInstance().getFontsize(); }
bool onGuiThread() { return QThread::currentThreadId() == g_guiThread; }

// What a refused change or cancel is told with: the error table's text for its number, else
// the order system's own words, else that it gave none; the number beside it. Never empty.
QString refusalText(const QV::RspInfoField& info)
{
    const QString number = QString::number(info.ErrorID);
    const QString table = OmsErrorMessage::errorMsg(number).trimmed();
    const QString words =
        QString::fromUtf8(info.ErrorMsg, int(strnlen(info.ErrorMsg, sizeof info.ErrorMsg))).trimmed();
    if (info.ErrorID == -2) {
        // The terminal's own "not connected" answer: no number of the order system's.
        if (!table.isEmpty()) return table;
        return txt(85);
    }
    if (!table.isEmpty()) return QStringLiteral("%1 (%2)").arg(table, number);
    if (!words.isEmpty()) {
        const QString said = txt(kTextRefusedWithWords);
        return said.contains(QLatin1String("%2")) ? said.arg(number, words) : QStringLiteral("%1 (%2)").arg(words, number);
    }
    const QString none = txt(kTextNoReason);
    return none.contains(QLatin1String("%1")) ? none.arg(number) : number;
}

bool isCancellable(const TradeEntrustNodeData& d) { return isConditionStatusActive(d.status); }
// Only markets with a price-step table (Hong Kong, the US ones) can be stepped in the row or
// checked by a modify window; an order of a market the terminal does not list (0) would get an
// editor that cannot step and shows its price at 0 decimals.
bool hasPriceSteps(int exchange) { return exchange == 7 || (exchange >= 9 && exchange <= 12); }
bool isModifiable(const TradeEntrustNodeData& d)
{
    return d.exchange != 5 && d.exchange != 6 && d.orderType != 1 && hasPriceSteps(d.exchange);
}
bool isMarketKind(const TradeEntrustNodeData& d) { return d.orderTypeText == txt(69) || d.orderTypeText == txt(74); }

// A quantity as a whole number for the order system's int fields: NaN and out-of-range
// values become 0 or the int's bounds instead of undefined conversions.
int toInt(double v)
{
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

QString wholeText(double v)
{
    if (!std::isfinite(v)) return QStringLiteral("--");
    return QString::number(static_cast<qint64>(std::max(-9.2e18, std::min(9.2e18, v))));
}

QString iniPath() { return SettingSingleton::getInstance()->getCurrentUserIni(); }

const QStringList& entrustHeaders()
{
    static const QStringList h = [] {
        QStringList l;
        for (int n : {371, 372, 480, 481, 482, 483, 484, 485, 486, 452, 487, 488, 489, 490, 1034, 456}) l << txt(n);
        l << QString();
        return l;
    }();
    return h;
}

const QStringList& tradeHeaders()
{
    static const QStringList h = [] {
        QStringList l;
        for (int n : {371, 372, 481, 491, 484, 486, 489, 705, 490}) l << txt(n);
        return l;
    }();
    return h;
}

const Qt::Alignment kEntrustAlign[] = {kLeft,  kLeft,  kRight, kRight, kRight, kRight, kRight, kRight,
                                       kRight, kCentre, kRight, kRight, kRight, kRight, kRight, kLeft};
const int kEntrustWidth[] = {0, 140, 80, 80, 140, 80, 80, 80, 90, 80, 90, 130, 130, 110, 110, 0};
const Qt::Alignment kTradeAlign[] = {kLeft, kLeft, kRight, kRight, kRight, kRight, kRight, kRight, kRight};
const int kTradeWidth[] = {100, 140, 80, 80, 80, 90, 130, 130, 130};

// Parts of a stored width text; empty when any part is not a number.
QList<int> parseWidths(const QString& text)
{
    QList<int> widths;
    for (const QString& part : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int w = part.trimmed().toInt(&ok);
        if (!ok || w < 0 || w > 10000) return {};
        widths << w;
    }
    return widths;
}

template <typename T> int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

int compareDouble(double a, double b)
{
    // NaN sorts as the smallest value so that the order stays strict and weak.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    return cmp(a, b);
}

int compareCode(const QString& a, const QString& b)
{
    const QByteArray x = a.toLocal8Bit(), y = b.toLocal8Bit();
    return cmp(std::strcmp(x.constData(), y.constData()), 0);
}

// Order ids as numbers: a whole decimal id by its value, one with a prefix ("O123") by the
// prefix and then the number that ends it, so O9 comes before O10; the text itself last.
int compareOrderId(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    const qlonglong x = a.toLongLong(&okA), y = b.toLongLong(&okB);
    if (okA && okB) return cmp(x, y);
    const auto split = [](const QString& id, QStringRef& head, qlonglong& tail) {
        int i = id.size();
        while (i > 0 && id.at(i - 1).isDigit() && id.size() - i < 18) --i;
        head = id.leftRef(i);
        tail = i < id.size() ? id.midRef(i).toLongLong() : -1;
    };
    QStringRef headA, headB;
    qlonglong tailA = 0, tailB = 0;
    split(a, headA, tailA);
    split(b, headB, tailB);
    if (const int c = cmp(QStringRef::compare(headA, headB, Qt::CaseSensitive), 0)) return c;
    if (const int c = cmp(tailA, tailB)) return c;
    return cmp(QString::compare(a, b, Qt::CaseSensitive), 0);
}

int compareEntrust(const TradeEntrustNodeData& a, const TradeEntrustNodeData& b, int key)
{
    switch (key) {
    case AppEntrustWidget::KeyCode: return compareCode(a.code, b.code);
    case AppEntrustWidget::KeyName: return cmp(QString::compare(a.name, b.name, Qt::CaseSensitive), 0);
    case AppEntrustWidget::KeyStatus: return cmp(a.status, b.status);
    case AppEntrustWidget::KeySide: return cmp(a.side, b.side);
    case AppEntrustWidget::KeyPrice: return compareDouble(a.price, b.price);
    case AppEntrustWidget::KeyVolume: return compareDouble(a.volume, b.volume);
    case AppEntrustWidget::KeyFilled: return compareDouble(a.tradedVolume, b.tradedVolume);
    case AppEntrustWidget::KeyAverage: return compareDouble(a.averagePrice, b.averagePrice);
    case AppEntrustWidget::KeyAmount: return compareDouble(a.tradedAmount, b.tradedAmount);
    case AppEntrustWidget::KeyType: return cmp(QString::compare(a.orderTypeText, b.orderTypeText), 0);
    case AppEntrustWidget::KeyTime: return cmp(a.insertTime, b.insertTime);
    case AppEntrustWidget::KeyFillTime: return cmp(a.updateTime, b.updateTime);
    case AppEntrustWidget::KeyOrderId: return compareOrderId(a.orderId, b.orderId);
    default: return 0;
    }
}

// Rows equal by the sort key stand in order-id order (the later order with the later time), so
// a day whose orders share a time still has one order, and a pushed row finds its one place.
int compareEntrustRows(const TradeEntrustNodeData& a, const TradeEntrustNodeData& b, int key)
{
    if (const int c = compareEntrust(a, b, key)) return c;
    return key == AppEntrustWidget::KeyOrderId ? 0 : compareOrderId(a.orderId, b.orderId);
}

int compareTrade(const TradeOverInfoData& a, const TradeOverInfoData& b, int key)
{
    switch (key) {
    case AppEntrustWidget::TKeyCode: return compareCode(a.code, b.code);
    case AppEntrustWidget::TKeyName: return cmp(QString::compare(a.name, b.name, Qt::CaseSensitive), 0);
    case AppEntrustWidget::TKeySide: return cmp(a.side, b.side);
    case AppEntrustWidget::TKeyPrice: return compareDouble(a.price, b.price);
    case AppEntrustWidget::TKeyVolume: return compareDouble(a.volume, b.volume);
    case AppEntrustWidget::TKeyAmount: return compareDouble(a.amount, b.amount);
    case AppEntrustWidget::TKeyTime: return cmp(a.tradeTime, b.tradeTime);
    default: return 0;
    }
}

// The items take the table's font (set to the page's item font), so thousands of rows do not
// each carry a copy of it.
QTableWidgetItem* makeItem(const QString& text, const QFont&, Qt::Alignment align)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(static_cast<int>(align));
    return item;
}

// The table's delegate, placing the cell widgets as the style does but asking the style once
// per column and cell size: a row inserted above the rows in sight moves all their widgets,
// and the style's answer for each (the item's whole option built from its data) made a new
// order's push cost milliseconds.
class CellPlacingDelegate : public NoFocusDelegate {
public:
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        const Key key{index.column(), option.rect.width(), option.rect.height()};
        auto it = m_insets.constFind(key);
        if (it == m_insets.constEnd()) {
            NoFocusDelegate::updateEditorGeometry(editor, option, index);
            const QRect placed = editor->geometry();
            it = m_insets.insert(key, QMargins(placed.left() - option.rect.left(), placed.top() - option.rect.top(),
                                               option.rect.right() - placed.right(),
                                               option.rect.bottom() - placed.bottom()));
            return;
        }
        editor->setGeometry(option.rect.marginsRemoved(it.value()));
    }
    // A style or font change may move the widgets differently.
    void forget() { m_insets.clear(); }

private:
    struct Key {
        int column, width, height;
        bool operator==(const Key& o) const { return column == o.column && width == o.width && height == o.height; }
    };
    friend uint qHash(const Key& k, uint seed) { return qHash(qMakePair(k.column, qMakePair(k.width, k.height)), seed); }
    mutable QHash<Key, QMargins> m_insets;
};

} // namespace

void AppEntrustWidget::setModifyFactory(ModifyFactory factory) { g_modifyFactory = std::move(factory); }

AppEntrustWidget::AppEntrustWidget(QWidget* parent) : AppTableBaseWidget(parent)
{
    g_guiThread = QThread::currentThreadId();
    m_clock.start();
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAttribute(Qt::WA_StyledBackground);
    m_selectedStock.exchange = -1;

    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pEntrustTable = new CustomTable(m_pSplitter);
    m_pEntrustTable->horizontalHeader()->setSectionsMovable(true);
    m_pEntrustHeaderOrder = new TableHeaderOrder(this);
    m_pTradeTable = new CustomTable(m_pSplitter);
    m_pTradeTable->horizontalHeader()->setSectionsMovable(true);
    m_pTradeHeaderOrder = new TableHeaderOrder(this);
    for (CustomTable* t : {m_pEntrustTable, m_pTradeTable}) ElidedCellTips::install(t, t->horizontalHeader());
    m_pSplitter->addWidget(m_pEntrustTable);
    m_pSplitter->addWidget(m_pTradeTable);
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setStretchFactor(1, 1);
    m_font.setPixelSize(fontSize());
    m_pEntrustTable->setFont(m_font);
    m_pTradeTable->setFont(m_font);
    auto* placing = new CellPlacingDelegate;
    placing->setParent(m_pEntrustTable);
    m_pEntrustTable->setItemDelegate(placing);
    m_pEntrustTable->installEventFilter(this);
    initEntrustHeader();
    initTradeHeader();

    for (int n : {387, 476, 477, 79}) {
        auto* button = new PRadioButton(QColor(QStringLiteral("#1D1F24")), txt(n), this, fontSize(), true);
        m_filterButtons << button;
        connect(button, &PRadioButton::SigClicked, this, &AppEntrustWidget::onFilterClicked);
    }
    m_filterButtons.first()->SetClicked(true);
    m_nFilterType = 0;

    m_pAllCancelBtn = new QPushButton(txt(478), this);
    m_pAllCancelBtn->hide();
    m_pAllCancelBtn->setObjectName(QStringLiteral("newAllCancel"));
    m_pAllCancelBtn->setStyleSheet(QStringLiteral("font-size:%1px").arg(fontSize()));

    m_pSearchEdit = new QLineEdit(this);
    m_pSearchEdit->setTextMargins(20, 0, 0, 0);
    m_pSearchEdit->setPlaceholderText(txt(479));
    m_pSearchEdit->setObjectName(QStringLiteral("numEdit"));
    m_pSearchEdit->setStyleSheet(QStringLiteral("font-size:%1px").arg(fontSize()));
    m_pSearchEdit->installEventFilter(new ShieldSpritKeyFilter(this));
    m_pSearchEdit->installEventFilter(this);
    m_pSearchIcon = new QLabel(m_pSearchEdit);
    m_pSearchIcon->setMaximumSize(16, 16);
    m_pSearchIcon->setScaledContents(true);
    m_pSearchIcon->setPixmap(QPixmap(QStringLiteral(":/Images/search.png")));
    auto* searchLayout = new QHBoxLayout(m_pSearchEdit);
    searchLayout->setContentsMargins(5, 0, 1, 0);
    searchLayout->addWidget(m_pSearchIcon, 0, Qt::AlignLeft);

    m_pMenu = new OptionMenu(nullptr);
    m_pModifyAction = m_pMenu->addAction(txt(457));
    m_pCancelAction = m_pMenu->addAction(txt(458));
    m_pAllCancelAction = m_pMenu->addAction(txt(478));
    // The entries act on the order the menu was opened over, wherever pushes have moved its row
    // meanwhile; an order gone meanwhile is left alone.
    connect(m_pModifyAction, &QAction::triggered, this, [this] {
        const int row = m_menuOrderId.isEmpty() ? -1 : rowOfOrder(m_menuOrderId);
        if (row >= 0) openModifyForRow(row);
    });
    connect(m_pCancelAction, &QAction::triggered, this, [this] {
        const int row = m_menuOrderId.isEmpty() ? -1 : rowOfOrder(m_menuOrderId);
        if (row >= 0) cancelRow(m_pEntrustTable->item(row, entrustColumn(KeyCode)));
    });
    connect(m_pAllCancelAction, &QAction::triggered, this, [this] {
        if (m_bMenuOverOrder) slotAllCancel(true);
    });

    m_pPriceTip = new LineTip(this);
    connect(m_pPriceTip->okButton(), &QPushButton::clicked, this, &AppEntrustWidget::onEditorOk);
    connect(m_pPriceTip->cancelButton(), &QPushButton::clicked, this, &AppEntrustWidget::onEditorCancel);

    connectChannel();

    connect(m_pEntrustTable, &QTableWidget::itemClicked, this, &AppEntrustWidget::onRowClicked);
    // A current row moved by the keys is a pick; one the view or a refill moves (the first row
    // made current as the table takes the focus, a row removed under it) is not, and must not
    // load another stock into the ticket.
    connect(m_pEntrustTable, &QTableWidget::currentItemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_bCurrentChangeArmed) {
            m_bCurrentChangeArmed = true;
            return;
        }
        if (m_bKeyMove) onRowClicked(item);
    });
    connect(m_pEntrustTable, &QTableWidget::itemDoubleClicked, this, &AppEntrustWidget::cancelRow);
    connect(m_pEntrustTable, &CustomTable::sigTableSort, this, &AppEntrustWidget::onEntrustSort);
    connect(m_pEntrustTable, &CustomTable::SigKeyESC, this, [this] {
        if (!m_pEntrustTable->hasFocus()) m_pEntrustTable->setFocus(Qt::OtherFocusReason);
    });
    connect(m_pEntrustTable, &CustomTable::SigKeyDelete, this,
            [this] { cancelRow(m_pEntrustTable->item(m_pEntrustTable->currentRow(), entrustColumn(KeyCode))); });
    auto editorOfCurrent = [this]() -> ChgPriceView* {
        const int row = m_pEntrustTable->currentRow();
        if (row < 0 || row >= m_pEntrustTable->rowCount()) return nullptr;
        QTableWidgetItem* item = m_pEntrustTable->item(row, entrustColumn(KeyCode));
        if (!item || !item->data(RoleEditable).toBool()) return nullptr;
        return editorAt(row);
    };
    connect(m_pEntrustTable, &CustomTable::sigKeyLeft, this, [this, editorOfCurrent] {
        if (ChgPriceView* e = editorOfCurrent()) {
            m_tipEditor = e;
            onEditorOk();
        }
    });
    connect(m_pEntrustTable, &CustomTable::sigKeyRight, this, [this, editorOfCurrent] {
        if (ChgPriceView* e = editorOfCurrent()) {
            m_tipEditor = e;
            onEditorCancel();
        }
    });
    connect(m_pTradeTable, &QTableWidget::itemClicked, this, &AppEntrustWidget::onTradeRowClicked);
    connect(m_pTradeTable, &QTableWidget::currentItemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_bCurrentChangeArmed) {
            m_bCurrentChangeArmed = true;
            return;
        }
        if (m_bKeyMove) onTradeRowClicked(item);
    });
    m_pTradeTable->installEventFilter(this);
    connect(m_pTradeTable, &CustomTable::sigTableSort, this, &AppEntrustWidget::onTradeSort);
    connect(m_pEntrustTable->verticalScrollBar(), &QAbstractSlider::valueChanged, this,
            &AppEntrustWidget::materializeVisible);
    connect(m_pTradeTable->verticalScrollBar(), &QAbstractSlider::valueChanged, this,
            &AppEntrustWidget::materializeVisibleTrades);
    connect(m_pSplitter, &QSplitter::splitterMoved, this, [this] {
        materializeVisible();
        materializeVisibleTrades();
    });
    connect(m_pEntrustTable->horizontalHeader(), &QHeaderView::sectionMoved, m_pEntrustHeaderOrder,
            &TableHeaderOrder::slotHeaderMoved);
    connect(m_pTradeTable->horizontalHeader(), &QHeaderView::sectionMoved, m_pTradeHeaderOrder,
            &TableHeaderOrder::slotHeaderMoved);
    connect(m_pEntrustHeaderOrder, &TableHeaderOrder::sigHeaderOrder, this, [](const QString& text) {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("HeaderOrder/AppEntrustWidget"), text);
    });
    connect(m_pTradeHeaderOrder, &TableHeaderOrder::sigHeaderOrder, this, [](const QString& text) {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("HeaderOrder/AppEntrustWidgetTrade"), text);
    });
    connect(m_pSearchEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) m_pSearchEdit->setPlaceholderText(txt(479));
        if (!m_showList.isEmpty()) m_pSearchTimer->start();
    });
    connect(this, &QWidget::customContextMenuRequested, this, &AppEntrustWidget::onContextMenu);
    connect(m_pAllCancelBtn, &QPushButton::clicked, this, &AppEntrustWidget::slotAllCancel);

    m_serviceConnection = StockDataCenter::getInstance()->sigServiceStatusChanged.connect(
        [self = QPointer<AppEntrustWidget>(this)](MsgServiceStatus& status) {
            // Raised on the centre's threads: only a copy crosses, through the application
            // object, and the page is looked at on the GUI thread alone.
            MsgServiceStatus copy = status;
            QMetaObject::invokeMethod(qApp, [self, copy]() mutable {
                    if (self) self->onServiceStatus(copy);
                }, Qt::QueuedConnection);
        });

    m_pSearchTimer = new QTimer(this);
    m_pSearchTimer->setInterval(250);
    m_pSearchTimer->setSingleShot(true);
    connect(m_pSearchTimer, &QTimer::timeout, this, &AppEntrustWidget::slotHandleDebouncedInput);

    m_pDeadlineTimer = new QTimer(this);
    m_pDeadlineTimer->setInterval(200);
    connect(m_pDeadlineTimer, &QTimer::timeout, this, &AppEntrustWidget::checkDeadlines);
}

AppEntrustWidget::~AppEntrustWidget()
{
    m_serviceConnection.disconnect();
    for (const auto& c : m_channelConnections) disconnect(c);
    saveWidths();
    delete m_pMenu;
    delete m_pSearchTimer;
    m_pSearchTimer = nullptr;
}

void AppEntrustWidget::connectChannel()
{
    OMSTradeChannel* ch = OMSTradeChannel::getInstance();
    const auto q = Qt::QueuedConnection;
    m_channelConnections << connect(ch, &OMSTradeChannel::sigRespEntrustList, this,
                                    &AppEntrustWidget::slotRespEntrustList, q)
                         << connect(ch, &OMSTradeChannel::sigRespEntrustRtn, this,
                                    &AppEntrustWidget::slotRespEntrustRtn, q)
                         << connect(ch, &OMSTradeChannel::sigRespEntrustUpdateOf, this,
                                    &AppEntrustWidget::slotRespEntrustUpdateOf, q)
                         << connect(ch, &OMSTradeChannel::sigRespEntrustCancelOf, this,
                                    &AppEntrustWidget::slotRespEntrustCancelOf, q)
                         << connect(ch, &OMSTradeChannel::sigRespTradeList, this,
                                    &AppEntrustWidget::slotRespTradeList, q)
                         << connect(ch, &OMSTradeChannel::sigRespTradeOver, this,
                                    &AppEntrustWidget::slotRespTradeOverRtn, q)
                         << connect(ch, &OMSTradeChannel::sigOrderAwaiting, this,
                                    [this](int requestId, const QString&) { onOrderAwaiting(requestId); }, q)
                         << connect(ch, &OMSTradeChannel::sigOrderOutcomeUnknown, this,
                                    [this](int requestId, const QString&) { onOrderOutcomeUnknown(requestId); }, q)
                         << connect(ch, &OMSTradeChannel::sigOrderAnswered, this,
                                    [this](int requestId, int errorId, bool, const QString&) {
                                        onOrderAnswered(requestId, errorId);
                                    }, q);
}

// --- Headers, widths ---------------------------------------------------------------------

int AppEntrustWidget::entrustColumn(int key) const
{
    return const_cast<TableHeaderOrder*>(m_pEntrustHeaderOrder)->getLogicalColumn(key);
}

int AppEntrustWidget::tradeColumn(int key) const
{
    return const_cast<TableHeaderOrder*>(m_pTradeHeaderOrder)->getLogicalColumn(key);
}

void AppEntrustWidget::initEntrustHeader()
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    m_pEntrustTable->setColumnCount(EntrustColumns);
    const QString order = ini.value(QStringLiteral("HeaderOrder/AppEntrustWidget")).toString();
    m_pEntrustTable->setHeader(m_pEntrustHeaderOrder->getOrderHeader(entrustHeaders(), order));
    m_pEntrustTable->horizontalHeader()->setStretchLastSection(true);
    for (int key = 0; key < KeyStretch; ++key)
        m_pEntrustTable->setColumnHeaderAlignment(entrustColumn(key), kEntrustAlign[key]);
    const QList<int> widths = parseWidths(ini.value(QStringLiteral("HeaderWidth/AppEntrustWidget")).toString());
    if (widths.size() == m_pEntrustTable->columnCount()) {
        for (int key = 0; key < widths.size(); ++key) m_pEntrustTable->setColumnWidth(entrustColumn(key), widths[key]);
    } else {
        for (int key = KeyName; key <= KeyClientId; ++key)
            m_pEntrustTable->setColumnWidth(entrustColumn(key), kEntrustWidth[key]);
    }
}

void AppEntrustWidget::initTradeHeader()
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    m_pTradeTable->setColumnCount(TradeColumns);
    m_pTradeTable->setHorizontalHeaderLabels(tradeHeaders());
    const QString order = ini.value(QStringLiteral("HeaderOrder/AppEntrustWidgetTrade")).toString();
    m_pTradeTable->setHeader(m_pTradeHeaderOrder->getOrderHeader(tradeHeaders(), order));
    for (int key = 0; key < TradeColumns; ++key)
        m_pTradeTable->setColumnHeaderAlignment(tradeColumn(key), kTradeAlign[key]);
    const QList<int> widths = parseWidths(ini.value(QStringLiteral("HeaderWidth/AppEntrustWidgetTrade")).toString());
    const bool stored = widths.size() == m_pTradeTable->columnCount();
    for (int key = 0; key < TradeColumns; ++key)
        m_pTradeTable->setColumnWidth(tradeColumn(key), stored ? widths[key] : kTradeWidth[key]);
}

void AppEntrustWidget::saveWidths()
{
    QString entrust, trade;
    for (int key = 0; key < m_pEntrustTable->columnCount(); ++key) {
        const int w = m_pEntrustTable->columnWidth(entrustColumn(key));
        entrust += QString::number(w > 0 ? w : 100) + QLatin1Char('/');
    }
    for (int key = 0; key < m_pTradeTable->columnCount(); ++key)
        trade += QString::number(m_pTradeTable->columnWidth(tradeColumn(key))) + QLatin1Char('/');
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("HeaderWidth/AppEntrustWidget"), entrust);
    ini.setValue(QStringLiteral("HeaderWidth/AppEntrustWidgetTrade"), trade);
}

// --- Host operations ---------------------------------------------------------------------

void AppEntrustWidget::clearSelectState()
{
    m_pEntrustTable->clearSelection();
    m_pTradeTable->clearSelection();
    m_selectedStock.code.clear();
    m_selectedStock.exchange = -1;
}

void AppEntrustWidget::clearTableData()
{
    m_entrustList.clear();
    m_showList.clear();
    m_entrustPos.clear();
    m_showPos.clear();
}

void AppEntrustWidget::reqTableData()
{
    TradeEntrustReqData req;
    req.account = SystemSingleton::getInstance()->getFoundsAccount();
    QtConcurrent::run([req] {
        OMSTradeChannel::getInstance()->repEntrushList(req);
        OMSTradeChannel::getInstance()->reqTradeList(req);
    });
}

void AppEntrustWidget::setTradeLogin(bool on)
{
    if (!on) {
        // Nothing of the session that ended may stay on the page or come back with a late push.
        m_bTradeLogin = false;
        clearTableData();
        m_tradeList.clear();
        m_tradeIds.clear();
        m_pendingOrders.clear();
        clearData();
        m_busy.clear();
        m_unknownRequests.clear();
        m_cancelAllIds.clear();
        m_cancelAllUnderway = false;
        m_cancelAllDeadline = 0;
        m_account.clear();
        m_bListAnswered = false;
        m_bCacheIncomplete = false;
        m_bRevealPending = false;
        m_lastNewOrder.clear();
        m_freshOrders.clear();
        m_unknown.clear();
        m_sentOrders.clear();
    } else {
        m_bTradeLogin = true;
        noteAccount();
    }
    m_pAllCancelBtn->setVisible(on);
}

void AppEntrustWidget::noteAccount()
{
    const QString account = SystemSingleton::getInstance()->getFoundsAccount();
    if (account == m_account) return;
    if (!m_account.isEmpty()) {
        // Another account logged in: the previous one's rows go before the new ones come.
        clearTableData();
        m_tradeList.clear();
        m_tradeIds.clear();
        m_pendingOrders.clear();
        clearData();
        m_busy.clear();
        m_unknownRequests.clear();
        m_sentOrders.clear();
    }
    m_account = account;
}

void AppEntrustWidget::clearData()
{
    QV_LOG_INFO(kLog, "AppEntrustWidget::clearData()");
    if (m_pEntrustTable->rowCount() > 0) clearEntrustRows();
    if (m_pTradeTable->rowCount() > 0) m_pTradeTable->clearRow();
    m_bFilled = false;
}

void AppEntrustWidget::takeChannelOrders()
{
    QList<TradeEntrustNodeData> cache = OMSTradeChannel::getInstance()->getEntrustList();
    const bool answered = m_bListAnswered;
    m_bListAnswered = false;
    if (!answered && (cache.isEmpty() || m_bCacheIncomplete) && !m_entrustList.isEmpty()) {
        // The channel emptied its cache when the link went and the re-login asks for the list
        // again: until that answer, what the page shows stays, with what was pushed since.
        for (const auto& d : cache) {
            const int at = m_entrustPos.value(d.orderId, -1);
            if (at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == d.orderId) {
                m_entrustList[at] = d;
            } else {
                m_entrustPos.insert(d.orderId, m_entrustList.size());
                m_entrustList << d;
            }
        }
        mergeSentOrders(cache, false);
        return;
    }
    if (answered) m_bCacheIncomplete = false;
    // Working orders the page had that the order system's list no longer holds (a restarted
    // server): they are not silently dropped.
    QList<TradeEntrustNodeData> working;
    if (answered) {
        for (const auto& d : m_entrustList)
            if (isOrderStatusActive(d.status, 1)) working << d;
    }
    // Orders new to the page since it last read the list (the latest last), for a page shown
    // after an order was sent while it was hidden.
    m_freshOrders.clear();
    if (!m_entrustList.isEmpty()) {
        QList<TradeEntrustNodeData> fresh;
        for (const auto& d : cache)
            if (!m_entrustPos.contains(d.orderId)) fresh << d;
        sortEntrusts(fresh, KeyTime, Qt::AscendingOrder);
        for (const auto& d : fresh) m_freshOrders << d.orderId;
    }
    m_entrustList = cache;
    rebuildEntrustPos();
    QList<TradeEntrustNodeData> gone;
    for (const auto& d : working)
        if (!m_entrustPos.contains(d.orderId)) gone << d;
    if (!gone.isEmpty()) {
        const auto name = [](const TradeEntrustNodeData& d) {
            return QStringLiteral("%1 (%2)").arg(d.orderId, getCodeText(d.code, d.exchange, d.securityKind));
        };
        QStringList names;
        for (const auto& d : gone) names << name(d);
        QV_LOG_ERROR(kLog, "working orders no longer listed by the order system: %s", names.join(QStringLiteral(", ")).toUtf8().constData());
        QSet<QString> own;
        for (const auto& d : gone)
            if (OMSTradeChannel::getInstance()->isOwnOrder(d.orderId)) own.insert(d.orderId);
        for (const QString& text : GoneOrdersNotice::texts(gone, own, name)) notice(-1, txt(394), text);
    }
    // One row per order id, whatever the list holds: a repeated id keeps its last record.
    QHash<QString, int> seen;
    seen.reserve(m_entrustList.size());
    bool repeated = false;
    for (int i = 0; i < m_entrustList.size(); ++i) {
        auto it = seen.find(m_entrustList.at(i).orderId);
        if (it != seen.end()) {
            m_entrustList[it.value()] = m_entrustList.at(i);
            repeated = true;
        } else {
            seen.insert(m_entrustList.at(i).orderId, i);
        }
    }
    if (repeated) {
        QList<TradeEntrustNodeData> unique;
        QSet<QString> taken;
        for (const auto& d : m_entrustList) {
            if (!taken.contains(d.orderId)) {
                taken.insert(d.orderId);
                unique << d;
            }
        }
        m_entrustList = unique;
        rebuildEntrustPos();
    }
    mergeSentOrders(m_entrustList, answered);
}

void AppEntrustWidget::rebuildEntrustPos()
{
    m_entrustPos.clear();
    m_entrustPos.reserve(m_entrustList.size());
    for (int i = 0; i < m_entrustList.size(); ++i) m_entrustPos.insert(m_entrustList.at(i).orderId, i);
}

void AppEntrustWidget::rebuildShowPos()
{
    m_showPos.clear();
    m_showPos.reserve(m_showList.size());
    for (int i = 0; i < m_showList.size(); ++i) m_showPos.insert(m_showList.at(i).orderId, i);
}

void AppEntrustWidget::refreshData(bool force)
{
    if (!m_bTradeLogin) return;
    noteAccount();
    if (force || m_bStale) {
        if (!isHidden() && onGuiThread()) {
            takeChannelOrders();
            applyFilter(m_nFilterType);
            noteFreshOrders();
        }
        refreshTrades();
    }
    m_pEntrustTable->setFocus(Qt::OtherFocusReason);
}

void AppEntrustWidget::reSetSize()
{
    m_font.setPixelSize(fontSize());
    m_pEntrustTable->setFont(m_font);
    m_pTradeTable->setFont(m_font);
    for (PRadioButton* b : m_filterButtons) b->ReSetSize(fontSize());
    const QString sheet = QStringLiteral("font-size:%1px").arg(fontSize());
    m_pSearchEdit->setStyleSheet(sheet);
    m_pAllCancelBtn->setStyleSheet(sheet);
    m_pEntrustTable->ReSetSize();
    m_pTradeTable->ReSetSize();
    if (m_bTradeLogin) {
        if (!isHidden() && onGuiThread()) {
            takeChannelOrders();
            applyFilter(m_nFilterType);
        }
        refreshTrades();
        m_pEntrustTable->setFocus(Qt::OtherFocusReason);
    }
}

// --- Layout, search box ------------------------------------------------------------------

void AppEntrustWidget::resizeEvent(QResizeEvent* event)
{
    AppTableBaseWidget::resizeEvent(event);
    const double r = ScreensDpi::getInstance().getRealRate();
    QWidget* previous = nullptr;
    for (PRadioButton* b : m_filterButtons) {
        if (!previous) b->move(10, 8);
        else b->move(previous->geometry().right() + 5, previous->y());
        previous = b;
    }
    m_pSearchEdit->setGeometry(previous->geometry().right() + 5, 8, int(r * 140), int(r * 24));
    // Never narrower than its text, whatever the language.
    const int allWidth = std::max(int(r * 60), m_pAllCancelBtn->fontMetrics().horizontalAdvance(m_pAllCancelBtn->text()) + 16);
    m_pAllCancelBtn->setGeometry(width() - 10 - allWidth, m_pSearchEdit->y(), allWidth, m_pSearchEdit->height());
    const int h = m_pSearchEdit->height() + 16;
    m_pSplitter->setGeometry(1, h, width() - 2, height() - h);
    QTimer::singleShot(0, this, [this] {
        materializeVisible();
        materializeVisibleTrades();
    });
}

bool AppEntrustWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pEntrustTable || watched == m_pTradeTable) {
        if (watched == m_pEntrustTable && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)) {
            if (auto* placing = dynamic_cast<CellPlacingDelegate*>(m_pEntrustTable->itemDelegate())) placing->forget();
        }
        if (event->type() == QEvent::KeyPress) {
            // The table handles the key after this filter; the current row it moves to is the
            // user's pick. Cleared in the next turn, whatever the key did.
            m_bKeyMove = true;
            QTimer::singleShot(0, this, [this] { m_bKeyMove = false; });
        }
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_pSearchEdit) {
        if (event->type() == QEvent::FocusIn) m_pSearchEdit->setPlaceholderText(QString());
        else if (event->type() == QEvent::FocusOut) m_pSearchEdit->setPlaceholderText(txt(479));
    } else if (event->type() == QEvent::KeyPress) {
        // Enter in an in-row editor confirms the stepped price, like the popup's OK.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (QObject* o = watched; o; o = o->parent()) {
                if (auto* editor = qobject_cast<ChgPriceView*>(o)) {
                    m_tipEditor = editor;
                    onEditorOk();
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- Rows --------------------------------------------------------------------------------

TradeEntrustNodeData AppEntrustWidget::recordAt(int row) const
{
    QTableWidgetItem* item = m_pEntrustTable->item(row, entrustColumn(KeyCode));
    return item ? item->data(RoleRecord).value<TradeEntrustNodeData>() : TradeEntrustNodeData();
}

ChgPriceView* AppEntrustWidget::editorAt(int row) const
{
    QTableWidgetItem* item = m_pEntrustTable->item(row, entrustColumn(KeyPrice));
    return item ? static_cast<ChgPriceView*>(item->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

OperateButtons* AppEntrustWidget::buttonsAt(int row) const
{
    QTableWidgetItem* item = m_pEntrustTable->item(row, entrustColumn(KeyButtons));
    return item ? static_cast<OperateButtons*>(item->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

int AppEntrustWidget::shownRowCount() const
{
    int n = 0;
    for (int row = 0; row < m_pEntrustTable->rowCount(); ++row) n += !m_pEntrustTable->isRowHidden(row);
    return n;
}

int AppEntrustWidget::rowOfOrder(const QString& orderId) const { return m_rowIndex.value(orderId, -1); }

void AppEntrustWidget::rebuildRowIndex()
{
    m_rowIndex.clear();
    const int col = entrustColumn(KeyCode);
    m_rowIndex.reserve(m_pEntrustTable->rowCount());
    for (int row = 0; row < m_pEntrustTable->rowCount(); ++row) {
        if (QTableWidgetItem* item = m_pEntrustTable->item(row, col)) m_rowIndex.insert(item->data(RoleOrderId).toString(), row);
    }
}

void AppEntrustWidget::insertRowData(int row, const TradeEntrustNodeData& data)
{
    QV_LOG_INFO(kLog, "AppEntrustWidget::insertRowData:_______________Start:%s,%d", data.code.toUtf8().constData(),
                data.exchange);
    const bool cancellable = isCancellable(data);
    const bool editable = cancellable && isModifiable(data);
    CustomTable* t = m_pEntrustTable;

    auto* code = makeItem(getCodeText(data.code, data.exchange, data.securityKind), m_font, kLeft);
    code->setData(RoleRecord, QVariant::fromValue(data));
    code->setData(RoleCode, data.code);
    code->setData(RoleOrderId, data.orderId);
    code->setData(RoleCancellable, cancellable);
    code->setData(RoleEditable, editable);
    code->setData(RoleWidgets, false);
    t->setItem(row, entrustColumn(KeyCode), code);
    t->setItem(row, entrustColumn(KeyName), makeItem(data.name, m_font, kLeft));
    t->setItem(row, entrustColumn(KeyStatus), makeItem(QString(), m_font, kRight));
    auto* sideItem = makeItem(QString(), m_font, kRight);
    sideItem->setData(kNumberRole, data.side);
    t->setItem(row, entrustColumn(KeySide), sideItem);

    QString priceText;
    if (!editable) {
        priceText = isMarketKind(data) ? txt(492)
                                       : Utility::doubleToString(data.price, Utility::getEntrustPrec(
                                                                                 Utility::convertKey(data.code, data.exchange), data.price));
    }
    auto* price = makeItem(priceText, m_font, kRight);
    price->setData(kNumberRole, data.price);
    price->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
    t->setItem(row, entrustColumn(KeyPrice), price);

    auto* volume = makeItem(data.fractional ? Utility::doubleToStringNoRound(data.volume, 4) : wholeText(data.volume),
                            m_font, kRight);
    volume->setData(kNumberRole, data.volume);
    t->setItem(row, entrustColumn(KeyVolume), volume);
    auto* filled = makeItem(data.fractional ? Utility::doubleToStringNoRound(data.tradedVolume, 4)
                                            : QString::number(data.tradedVolume, 'g', 6),
                            m_font, kRight);
    filled->setData(kNumberRole, data.tradedVolume);
    t->setItem(row, entrustColumn(KeyFilled), filled);
    auto* average = makeItem(data.averagePrice == 0 ? QStringLiteral("--")
                                                    : Utility::doubleToStringNoRound(data.averagePrice, 4),
                             m_font, kRight);
    average->setData(kNumberRole, data.averagePrice);
    t->setItem(row, entrustColumn(KeyAverage), average);
    auto* amount = makeItem(QString::number(data.tradedAmount, 'f', 2), m_font, kRight);
    amount->setData(kNumberRole, data.tradedAmount);
    t->setItem(row, entrustColumn(KeyAmount), amount);

    auto* buttonsItem = makeItem(QString(), m_font, kCentre);
    buttonsItem->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
    t->setItem(row, entrustColumn(KeyButtons), buttonsItem);

    t->setItem(row, entrustColumn(KeyType), makeItem(data.orderTypeText, m_font, kRight));
    t->setItem(row, entrustColumn(KeyTime), makeItem(data.insertTimeText, m_font, kRight));
    t->setItem(row, entrustColumn(KeyFillTime), makeItem(data.updateTimeText, m_font, kRight));
    t->setItem(row, entrustColumn(KeyOrderId), makeItem(shownOrderId(data), m_font, kRight));
    t->setItem(row, entrustColumn(KeyClientId), makeItem(data.clientOrderId, m_font, kRight));
    auto* info = makeItem(data.statusInfo, m_font, kLeft);
    if (!data.statusInfo.isEmpty()) info->setToolTip(plainToolTip(data.statusInfo));
    t->setItem(row, entrustColumn(KeyInfo), info);
    QV_LOG_INFO(kLog, "AppEntrustWidget::insertRowData:_______________Over:%s,%d", data.code.toUtf8().constData(),
                data.exchange);
}

void AppEntrustWidget::updateRowData(int row, const TradeEntrustNodeData& data)
{
    CustomTable* t = m_pEntrustTable;
    const bool cancellable = isCancellable(data);
    const bool editable = cancellable && isModifiable(data);
    QTableWidgetItem* code = t->item(row, entrustColumn(KeyCode));
    if (!code) return;
    const bool live = code->data(RoleWidgets).toBool();
    code->setText(getCodeText(data.code, data.exchange, data.securityKind));
    code->setData(RoleRecord, QVariant::fromValue(data));
    code->setData(RoleCode, data.code);
    code->setData(RoleOrderId, data.orderId);
    code->setData(RoleCancellable, cancellable);
    code->setData(RoleEditable, editable);
    if (QTableWidgetItem* name = t->item(row, entrustColumn(KeyName))) name->setText(data.name);

    if (auto* status = qobject_cast<MyCellWidget*>(t->cellWidget(row, entrustColumn(KeyStatus)))) {
        status->reSetSize();
        status->setText(statusShown(data));
        status->setColorProperty(getOrderStateStyleName(data.status));
        status->setShowTip(data.status == 7);
        const QString tip = plainToolTip(data.statusInfo);
        if (status->toolTip() != tip) status->setToolTip(tip);
    }
    if (QTableWidgetItem* sideItem = t->item(row, entrustColumn(KeySide))) sideItem->setData(kNumberRole, data.side);
    if (auto* side = qobject_cast<MyCellWidget*>(t->cellWidget(row, entrustColumn(KeySide)))) {
        side->reSetSize();
        side->setText(getDirectionOffsetText(data.side, data.openClose));
        side->setColorProperty(getDirectionColorName(0, data.side));
    }
    QTableWidgetItem* price = t->item(row, entrustColumn(KeyPrice));
    ChgPriceView* editor = editorAt(row);
    if (price) {
        price->setData(kNumberRole, data.price);
        if (!editor) {
            price->setText(isMarketKind(data) ? txt(492)
                                              : Utility::doubleToString(data.price, Utility::getEntrustPrec(
                                                                                        Utility::convertKey(data.code, data.exchange), data.price)));
        }
    }
    if (editor && editor->property("orderId").toString() != data.orderId) {
        // The row now shows another order (a sort or refill rewrote it): its editor starts
        // afresh with that order's market and steps, or goes when that order has none.
        if (m_tipEditor == editor) {
            m_pPriceTip->hide();
            m_tipEditor.clear();
        }
        if (editable) {
            configureEditor(editor, data);
        } else {
            editor->disconnect(this);
            price->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
            t->setCellWidget(row, entrustColumn(KeyPrice), nullptr);
            editor = nullptr;
            price->setText(isMarketKind(data) ? txt(492)
                                              : Utility::doubleToString(data.price, Utility::getEntrustPrec(
                                                                                        Utility::convertKey(data.code, data.exchange), data.price)));
        }
    }
    if (!editor && editable && price && live) {
        editor = createEditor(row, data);
        price->setText(QString());
        price->setData(Qt::UserRole, QVariant::fromValue<QObject*>(editor));
        t->setCellWidget(row, entrustColumn(KeyPrice), editor);
    } else if (editor) {
        // A price the user is stepping stays until OK or Cancel; the rest follows the order.
        if (m_tipEditor != editor) setEditorValue(editor, data);
        editor->setEnabledByType(editable && !m_busy.contains(data.orderId) && !m_asking.contains(data.orderId) ? 1 : 0);
        editor->setButtonsHidden(!editable);
        if (!editable && m_tipEditor == editor) {
            m_pPriceTip->hide();
            m_tipEditor.clear();
        }
    }
    if (QTableWidgetItem* v = t->item(row, entrustColumn(KeyVolume))) {
        v->setText(data.fractional ? Utility::doubleToStringNoRound(data.volume, 4) : QString::number(data.volume, 'g', 6));
        v->setData(kNumberRole, data.volume);
    }
    if (QTableWidgetItem* f = t->item(row, entrustColumn(KeyFilled))) {
        f->setText(data.fractional ? Utility::doubleToStringNoRound(data.tradedVolume, 4)
                                   : QString::number(data.tradedVolume, 'g', 6));
        f->setData(kNumberRole, data.tradedVolume);
    }
    if (QTableWidgetItem* a = t->item(row, entrustColumn(KeyAverage))) {
        a->setText(data.averagePrice == 0 ? QStringLiteral("--") : Utility::doubleToStringNoRound(data.averagePrice, 4));
        a->setData(kNumberRole, data.averagePrice);
    }
    if (QTableWidgetItem* m = t->item(row, entrustColumn(KeyAmount))) {
        m->setText(Utility::doubleToString(data.tradedAmount, 4));
        m->setData(kNumberRole, data.tradedAmount);
    }

    OperateButtons* buttons = buttonsAt(row);
    QTableWidgetItem* buttonsItem = t->item(row, entrustColumn(KeyButtons));
    if (buttons && cancellable) {
        setButtonsState(buttons, data);
    } else if (buttons) {
        buttons->disconnect(this);
        if (buttonsItem) buttonsItem->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
        t->setCellWidget(row, entrustColumn(KeyButtons), nullptr);
    } else if (cancellable && buttonsItem && live) {
        buttons = createButtons(row);
        setButtonsState(buttons, data);
        buttonsItem->setData(Qt::UserRole, QVariant::fromValue<QObject*>(buttons));
        t->setCellWidget(row, entrustColumn(KeyButtons), buttons);
    }

    const QString texts[] = {data.orderTypeText, data.insertTimeText, data.updateTimeText, shownOrderId(data),
                             data.clientOrderId};
    const int keys[] = {KeyType, KeyTime, KeyFillTime, KeyOrderId, KeyClientId};
    for (int i = 0; i < 5; ++i) {
        if (QTableWidgetItem* item = t->item(row, entrustColumn(keys[i]))) item->setText(texts[i]);
    }
    if (QTableWidgetItem* info = t->item(row, entrustColumn(KeyInfo))) {
        info->setText(data.statusInfo);
        const QString tip = plainToolTip(data.statusInfo);
        if (info->toolTip() != tip) info->setToolTip(tip);
    }
}

void AppEntrustWidget::insertTradeRowData(int row, const TradeOverInfoData& data)
{
    CustomTable* t = m_pTradeTable;
    auto* code = makeItem(getCodeText(data.code, data.exchange, data.securityKind), m_font, kLeft);
    code->setData(RoleRecord, QVariant::fromValue(data));
    code->setData(RoleCode, data.code);
    code->setData(RoleOrderId, data.orderId);
    t->setItem(row, tradeColumn(TKeyCode), code);
    t->setItem(row, tradeColumn(TKeyName), makeItem(data.name, m_font, kLeft));
    code->setData(RoleWidgets, false);
    auto* sideItem = makeItem(QString(), m_font, kRight);
    sideItem->setData(kNumberRole, data.side);
    t->setItem(row, tradeColumn(TKeySide), sideItem);
    auto* price = makeItem(data.price == 0 ? QStringLiteral("--") : Utility::doubleToStringNoRound(data.price, 4),
                           m_font, kRight);
    price->setData(kNumberRole, data.price);
    t->setItem(row, tradeColumn(TKeyPrice), price);
    auto* volume = makeItem(data.fractional ? Utility::doubleToStringNoRound(data.volume, 4) : wholeText(data.volume),
                            m_font, kRight);
    volume->setData(kNumberRole, data.volume);
    t->setItem(row, tradeColumn(TKeyVolume), volume);
    auto* amount = makeItem(QString::number(data.amount, 'f', 2), m_font, kRight);
    amount->setData(kNumberRole, data.amount);
    t->setItem(row, tradeColumn(TKeyAmount), amount);
    t->setItem(row, tradeColumn(TKeyTime), makeItem(data.tradeTimeText, m_font, kRight));
    t->setItem(row, tradeColumn(TKeyTradeId), makeItem(data.tradeId, m_font, kRight));
    t->setItem(row, tradeColumn(TKeyOrderId), makeItem(data.orderId, m_font, kRight));
}

namespace {
// The shown (not hidden) rows in the view, and with withMargin a margin around it.
std::vector<int> nearRows(const CustomTable* t, bool withMargin = true)
{
    std::vector<int> rows;
    if (t->rowCount() == 0) return rows;
    const int step = std::max(1, t->verticalHeader()->defaultSectionSize());
    const int margin = withMargin ? 10 : 0;
    const int wanted = t->viewport()->height() / step + 2 + 2 * margin;
    int first = t->rowAt(0);
    if (first < 0) first = 0;
    int before = 0;
    while (first > 0 && before < margin) {
        --first;
        before += !t->isRowHidden(first);
    }
    for (int row = first; row < t->rowCount() && int(rows.size()) < wanted; ++row) {
        if (!t->isRowHidden(row)) rows.push_back(row);
    }
    return rows;
}
} // namespace

void AppEntrustWidget::materializeVisible()
{
    // The rows in sight get their widgets now; the margin around them, which only a scroll
    // brings into sight, in the next turn of the event loop, so a search or refill shows sooner.
    for (int row : nearRows(m_pEntrustTable, false)) ensureRowWidgets(row);
    if (m_bMarginPending) return;
    m_bMarginPending = true;
    QTimer::singleShot(0, this, [this] {
        m_bMarginPending = false;
        for (int row : nearRows(m_pEntrustTable)) ensureRowWidgets(row);
    });
}

void AppEntrustWidget::materializeVisibleTrades()
{
    for (int row : nearRows(m_pTradeTable)) ensureTradeRowWidgets(row);
}

void AppEntrustWidget::ensureRowWidgets(int row)
{
    CustomTable* t = m_pEntrustTable;
    QTableWidgetItem* code = t->item(row, entrustColumn(KeyCode));
    if (!code || code->data(RoleWidgets).toBool()) return;
    code->setData(RoleWidgets, true);
    const auto data = code->data(RoleRecord).value<TradeEntrustNodeData>();
    // Born in the viewport and at the cell's size: a move there later re-resolves the style of
    // the widget and all its children, and a widget shown unsized first works out its own size.
    const auto place = [this, t, row](int key, QWidget* w) {
        const int col = entrustColumn(key);
        w->resize(t->columnWidth(col), t->rowHeight(row));
        t->setCellWidget(row, col, w);
    };
    auto* status = new MyCellWidget(statusShown(data), t->viewport());
    status->setColorProperty(getOrderStateStyleName(data.status));
    status->setShowTip(data.status == 7);
    if (!data.statusInfo.isEmpty()) status->setToolTip(plainToolTip(data.statusInfo));
    place(KeyStatus, status);
    auto* side = new MyCellWidget(getDirectionOffsetText(data.side, data.openClose), t->viewport());
    side->setColorProperty(getDirectionColorName(0, data.side));
    place(KeySide, side);
    if (code->data(RoleEditable).toBool()) {
        QTableWidgetItem* price = t->item(row, entrustColumn(KeyPrice));
        ChgPriceView* editor = createEditor(row, data);
        price->setText(QString());
        price->setData(Qt::UserRole, QVariant::fromValue<QObject*>(editor));
        place(KeyPrice, editor);
    }
    if (code->data(RoleCancellable).toBool()) {
        OperateButtons* buttons = createButtons(row);
        t->item(row, entrustColumn(KeyButtons))->setData(Qt::UserRole, QVariant::fromValue<QObject*>(buttons));
        place(KeyButtons, buttons);
        setButtonsState(buttons, data);
    }
}

void AppEntrustWidget::ensureTradeRowWidgets(int row)
{
    QTableWidgetItem* code = m_pTradeTable->item(row, tradeColumn(TKeyCode));
    if (!code || code->data(RoleWidgets).toBool()) return;
    code->setData(RoleWidgets, true);
    const auto data = code->data(RoleRecord).value<TradeOverInfoData>();
    auto* side = new MyCellWidget(getDirectionOffsetText(data.side, data.dealAttribute), m_pTradeTable->viewport());
    side->setColorProperty(getDirectionColorName(0, data.side));
    m_pTradeTable->setCellWidget(row, tradeColumn(TKeySide), side);
}

void AppEntrustWidget::configureEditor(ChgPriceView* editor, const TradeEntrustNodeData& data)
{
    editor->setProperty("orderId", data.orderId);
    editor->exchange = data.exchange;
    // A Hong Kong row steps on its instrument's spread table, as the ticket and the book do.
    editor->spreadCode = data.exchange == 7 ? ChgPriceView::hongKongTickClass(data.code) : data.instrumentInfo1;
    editor->step = data.instrumentInfo3 == -1 ? data.instrumentInfo2 : data.instrumentInfo3;
    editor->precision = static_cast<int>(data.instrumentInfo4);
    // Cleared for Hong Kong; a fresh editor has it cleared for every market as well.
    editor->subUnitPrecision = false;
    editor->optionTick = data.securityKind == kOptionKind;
}

ChgPriceView* AppEntrustWidget::createEditor(int, const TradeEntrustNodeData& data)
{
    auto* editor = new ChgPriceView(m_pEntrustTable->viewport(), data.exchange, 1);
    editor->getPLineEdit()->setReadOnly(true);
    configureEditor(editor, data);
    setEditorValue(editor, data);
    const bool editable = isCancellable(data) && isModifiable(data);
    editor->setEnabledByType(editable ? 1 : 0);
    editor->setButtonsHidden(!editable);
    // A step only edits; the change goes out on OK or Enter, once confirmed.
    connect(editor, &ChgPriceView::sigDataChange, this, &AppEntrustWidget::onEditorStepped);
    connect(editor, &ChgPriceView::sigBtnOkClicked, this, [this, editor] {
        m_tipEditor = editor;
        onEditorOk();
    });
    connect(editor, &ChgPriceView::sigBtnCancelClicked, this, [this, editor] {
        m_tipEditor = editor;
        onEditorCancel();
    });
    editor->getPLineEdit()->installEventFilter(this);
    return editor;
}

void AppEntrustWidget::setEditorValue(ChgPriceView* editor, const TradeEntrustNodeData& data)
{
    if (isMarketKind(data)) editor->setPriceString(txt(492));
    else editor->setValueSilently(data.price);
}

OperateButtons* AppEntrustWidget::createButtons(int row)
{
    auto* buttons = new OperateButtons(m_pEntrustTable->viewport(), row);
    connect(buttons, &OperateButtons::sigRevokeClicked, this, &AppEntrustWidget::slotCancelOrder);
    connect(buttons, &OperateButtons::sigChangeClicked, this,
            [this, buttons] { openModifyForRow(rowOfButtons(buttons)); });
    return buttons;
}

void AppEntrustWidget::setButtonsState(OperateButtons* buttons, const TradeEntrustNodeData& data)
{
    const bool cancellable = isCancellable(data);
    const bool busy = m_busy.contains(data.orderId) || m_asking.contains(data.orderId);
    buttons->setButtonsEnabled(cancellable && !busy);
    buttons->setChangeEnabled(cancellable && isModifiable(data) && !busy);
    buttons->setVisible(cancellable);
}

void AppEntrustWidget::refreshRowActions(const QString& orderId)
{
    const int row = rowOfOrder(orderId);
    if (row < 0) return;
    const TradeEntrustNodeData data = recordAt(row);
    if (OperateButtons* b = buttonsAt(row)) setButtonsState(b, data);
    if (auto* status = qobject_cast<MyCellWidget*>(m_pEntrustTable->cellWidget(row, entrustColumn(KeyStatus))))
        status->setText(statusShown(data));
    if (ChgPriceView* e = editorAt(row)) {
        const bool editable = isCancellable(data) && isModifiable(data) && !m_busy.contains(orderId) && !m_asking.contains(orderId);
        e->setEnabledByType(editable ? 1 : 0);
    }
}

void AppEntrustWidget::detachRowWidgets(int row)
{
    QTableWidgetItem* code = m_pEntrustTable->item(row, entrustColumn(KeyCode));
    if (!code || !code->data(RoleWidgets).toBool()) return;
    if (ChgPriceView* editor = editorAt(row)) {
        editor->disconnect(this);
        if (m_tipEditor == editor) {
            m_pPriceTip->hide();
            m_tipEditor.clear();
        }
    }
    // Only the page's own connections: a bare disconnect() also cuts the style sheet's notice of
    // the widget's end, and the next skin change would polish the freed buttons.
    if (OperateButtons* buttons = buttonsAt(row)) buttons->disconnect(this);
}

void AppEntrustWidget::removeEntrustRow(int row)
{
    const QString id = m_pEntrustTable->item(row, entrustColumn(KeyCode))
                           ? m_pEntrustTable->item(row, entrustColumn(KeyCode))->data(RoleOrderId).toString()
                           : QString();
    detachRowWidgets(row);
    m_pEntrustTable->removeRow(row);
    m_rowIndex.remove(id);
    for (auto it = m_rowIndex.begin(); it != m_rowIndex.end(); ++it) {
        if (it.value() > row) --it.value();
    }
}

void AppEntrustWidget::clearEntrustRows()
{
    for (int row = 0; row < m_pEntrustTable->rowCount(); ++row) detachRowWidgets(row);
    // All rows in one removal (clearing the contents first would touch every item twice).
    m_pEntrustTable->setRowCount(0);
    m_rowIndex.clear();
}

// --- Lists, filters, search, sorting ---------------------------------------------------

bool AppEntrustWidget::matchesFilter(int filter, const TradeEntrustNodeData& order)
{
    switch (filter) {
    case 0: return true;
    case 1: return isOrderStatusActive(order.status, 1) || isSentOrder(order);
    case 2: return order.status == 4;
    case 3: return order.status == 5;
    default: return false;
    }
}

QList<TradeEntrustNodeData> AppEntrustWidget::searchFilter(const QString& text, const QList<TradeEntrustNodeData>& list)
{
    if (text.isEmpty()) return list;
    const QString needle = text.trimmed().toUpper();
    QList<TradeEntrustNodeData> out;
    for (const auto& d : list) {
        if (d.code.indexOf(needle) >= 0 || d.name.indexOf(needle) >= 0) out << d;
    }
    return out;
}

void AppEntrustWidget::sortEntrusts(QList<TradeEntrustNodeData>& list, int key, Qt::SortOrder order)
{
    if (key < 0) {
        key = KeyTime;
        order = Qt::DescendingOrder;
    }
    if (order == Qt::AscendingOrder)
        std::sort(list.begin(), list.end(), [key](const auto& a, const auto& b) { return compareEntrustRows(a, b, key) < 0; });
    else
        std::sort(list.begin(), list.end(), [key](const auto& a, const auto& b) { return compareEntrustRows(b, a, key) < 0; });
}

void AppEntrustWidget::sortTrades(QList<TradeOverInfoData>& list, int key, Qt::SortOrder order)
{
    if (key < 0) {
        key = TKeyTime;
        order = Qt::DescendingOrder;
    }
    if (order == Qt::AscendingOrder)
        std::sort(list.begin(), list.end(), [key](const auto& a, const auto& b) { return compareTrade(a, b, key) < 0; });
    else
        std::sort(list.begin(), list.end(), [key](const auto& a, const auto& b) { return compareTrade(b, a, key) < 0; });
}

QList<TradeEntrustNodeData> AppEntrustWidget::preparedList() const
{
    // The table holds every order of the filter; the search hides the rows it does not match,
    // so typing never deletes and rebuilds thousands of rows.
    QList<TradeEntrustNodeData> list = m_showList;
    const int column = m_pEntrustTable->getSortCoulunm();
    const int key = column < 0 ? -1 : m_pEntrustHeaderOrder->getLogicalByVisual(column);
    sortEntrusts(list, key, m_pEntrustTable->sortIndicatorOrder());
    return list;
}

void AppEntrustWidget::applyFilter(int kind)
{
    if (isHidden()) return;
    ++m_fullPasses;
    m_bStale = false;
    if (kind != m_nFilterType && m_pEntrustTable->rowCount() > 0) clearEntrustRows();
    const int oldSize = m_showList.size();
    m_nFilterType = kind;
    m_showList.clear();
    for (const auto& d : m_entrustList) {
        if (matchesFilter(kind, d)) m_showList << d;
    }
    rebuildShowPos();
    if (m_showList.isEmpty()) {
        if (m_pEntrustTable->rowCount() > 0) clearEntrustRows();
    } else {
        const QList<TradeEntrustNodeData> prepared = preparedList();
        if (!m_bFilled || m_pendingOrders.isEmpty()) refillEntrust(prepared);
        else addPendingRows(prepared);
        m_pendingOrders.clear();
    }
    if (oldSize == 0 && m_pEntrustTable->rowCount() > 0) {
        m_pEntrustTable->setCurrentItem(nullptr);
        m_pEntrustTable->setFocus(Qt::OtherFocusReason);
    }
}

void AppEntrustWidget::refillEntrust(const QList<TradeEntrustNodeData>& list)
{
    if (list.isEmpty()) return;
    m_bFilled = true;
    CustomTable* t = m_pEntrustTable;
    t->setUpdatesEnabled(false);
    // Rows are rewritten in place and only missing ones inserted, so a refill after a sort or
    // filter change costs one pass over the rows; afterwards row i shows entry i.
    QSet<QString> present;
    present.reserve(m_rowIndex.size());
    for (auto it = m_rowIndex.cbegin(); it != m_rowIndex.cend(); ++it) present.insert(it.key());
    if (t->rowCount() == 0) {
        // An empty table takes all its rows at once, and the view hears of their items once,
        // not of each of the 17 items of every row (the table sorts itself never, so putting
        // an item in moves no row).
        t->setRowCount(list.size());
        QAbstractItemModel* model = t->model();
        const bool quiet = !t->isSortingEnabled();
        const bool blocked = quiet && model->blockSignals(true);
        for (int i = 0; i < list.size(); ++i) insertRowData(i, list.at(i));
        if (quiet) {
            model->blockSignals(blocked);
            emit model->dataChanged(model->index(0, 0), model->index(list.size() - 1, model->columnCount() - 1));
        }
    } else {
        for (int i = 0; i < list.size(); ++i) {
            const TradeEntrustNodeData& d = list.at(i);
            if (present.remove(d.orderId)) {
                updateRowData(i, d);
            } else {
                t->insertRow(i);
                insertRowData(i, d);
            }
        }
    }
    if (t->rowCount() > list.size()) {
        // The surplus goes in one step, not row by row.
        for (int row = list.size(); row < t->rowCount(); ++row) detachRowWidgets(row);
        t->setRowCount(list.size());
    }
    t->myUpdateGeometry();
    t->setUpdatesEnabled(true);
    rebuildRowIndex();
    applySearch();
}

void AppEntrustWidget::addPendingRows(const QList<TradeEntrustNodeData>& list)
{
    if (list.isEmpty()) return;
    QStringList fresh;
    for (const QString& id : m_pendingOrders) {
        int p = -1;
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).orderId == id) {
                p = i;
                break;
            }
        }
        if (p < 0) continue;
        const int existing = rowOfOrder(id);
        if (existing >= 0) {
            updateRowData(existing, list.at(p));
            continue;
        }
        const int row = std::min(p, m_pEntrustTable->rowCount());
        m_pEntrustTable->insertRow(row);
        for (auto it = m_rowIndex.begin(); it != m_rowIndex.end(); ++it) {
            if (it.value() >= row) ++it.value();
        }
        m_rowIndex.insert(id, row);
        insertRowData(row, list.at(p));
        applySearchToRow(row);
        m_pEntrustTable->myUpdateGeometry();
        fresh << id;
    }
    m_pendingOrders.clear();
    materializeVisible();
    for (const QString& id : fresh) noteNewOrder(id);
}

void AppEntrustWidget::slotRespEntrustList(QV::RspInfoField)
{
    if (!m_bTradeLogin || !onGuiThread()) return;
    noteAccount();
    m_bListAnswered = true;
    if (isHidden()) {
        // Read when the page is shown again.
        m_bStale = true;
        return;
    }
    takeChannelOrders();
    applyFilter(m_nFilterType);
    noteFreshOrders();
}

void AppEntrustWidget::slotRespTradeList(QV::RspInfoField)
{
    if (!m_bTradeLogin) return;
    noteAccount();
    refreshTrades();
}

void AppEntrustWidget::refreshTrades()
{
    m_tradeIds.clear();
    m_tradeList.clear();
    for (const auto& d : OMSTradeChannel::getInstance()->getTradeList()) {
        if (m_tradeIds.contains(d.tradeId)) continue; // one row per trade id
        m_tradeIds.insert(d.tradeId);
        m_tradeList << d;
    }
    QList<TradeOverInfoData> sorted = m_tradeList;
    const int column = m_pTradeTable->getSortCoulunm();
    sortTrades(sorted, column < 0 ? -1 : m_pTradeHeaderOrder->getLogicalByVisual(column),
               m_pTradeTable->sortIndicatorOrder());
    fillTradeTable(sorted);
}

void AppEntrustWidget::fillTradeTable(const QList<TradeOverInfoData>& list)
{
    m_pTradeTable->setUpdatesEnabled(false);
    m_pTradeTable->clearRow();
    m_pTradeTable->setRowCount(list.size());
    for (int i = 0; i < list.size(); ++i) insertTradeRowData(i, list.at(i));
    m_pTradeTable->myUpdateGeometry();
    m_pTradeTable->setUpdatesEnabled(true);
    materializeVisibleTrades();
}

void AppEntrustWidget::slotRespEntrustRtn(TradeEntrustNodeData data)
{
    if (!m_bTradeLogin) return;
    noteAccount();
    claimSentOrder(data);
    if (isHidden()) {
        // The channel's cache has the report; the page reads it again when it is shown, so
        // nothing that came meanwhile is missing then. A report still settles its request.
        m_bStale = true;
        if (reportEndsRequest(data)) endRequest(data.orderId);
        return;
    }
    // Positions in the page's lists come from indexes as well, so a push costs the same for
    // the first order and the last.
    const int at = m_entrustPos.value(data.orderId, -1);
    if (at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == data.orderId) {
        m_entrustList[at] = data;
    } else {
        m_entrustPos.insert(data.orderId, m_entrustList.size());
        m_entrustList << data;
    }

    // Only the request's own outcome or a final state settles an order's change or cancel; a
    // fill meanwhile leaves it under way (its row's record is the pushed one before that).
    const bool ends = reportEndsRequest(data);

    const int row = rowOfOrder(data.orderId);
    const bool match = matchesFilter(m_nFilterType, data);
    if (ends) endRequest(data.orderId);
    if (row >= 0 && match) {
        const int shown = m_showPos.value(data.orderId, -1);
        if (shown >= 0 && shown < m_showList.size() && m_showList.at(shown).orderId == data.orderId)
            m_showList[shown] = data;
        updateRowData(row, data);
        applySearchToRow(row);
    } else if (row >= 0) {
        const int shown = m_showPos.value(data.orderId, -1);
        if (shown >= 0 && shown < m_showList.size() && m_showList.at(shown).orderId == data.orderId) {
            m_showList.removeAt(shown);
            rebuildShowPos();
        }
        m_bCurrentChangeArmed = false;
        removeEntrustRow(row);
        // Only a removal of the current row changes the current item.
        QTimer::singleShot(0, this, [this] { m_bCurrentChangeArmed = true; });
    } else if (match && m_bFilled) {
        insertPushedRow(data);
    } else if (match) {
        // Before the first list answer the page has nothing to insert into: it takes the cache.
        m_bStale = true;
        if (!m_pendingOrders.contains(data.orderId)) m_pendingOrders << data.orderId;
        slotEntrustUI();
    }

    if (data.status == 2 || data.status == 3) {
        QV_LOG_INFO(kLog, "slotRespEntrustRtn Node Seq = %s, ExecType = %d", data.orderId.toUtf8().constData(),
                    data.execType);
        // One box per refusal: the answer that refused the request told it already.
        if ((data.execType == 4 || data.execType == 5) && !m_refusalTold.remove(data.orderId)) {
            const bool change = data.execType == 5;
            const QString info = data.statusInfo.trimmed();
            notice(-1, txt(change ? 475 : 474),
                   info.isEmpty() ? txt(change ? kTextChangeRefused : kTextCancelRefused) : info);
        }
    }
}

int AppEntrustWidget::sortedRowFor(const TradeEntrustNodeData& data) const
{
    const int column = m_pEntrustTable->getSortCoulunm();
    int key = column < 0 ? -1 : m_pEntrustHeaderOrder->getLogicalByVisual(column);
    Qt::SortOrder order = m_pEntrustTable->sortIndicatorOrder();
    if (key < 0) {
        key = KeyTime;
        order = Qt::DescendingOrder;
    }
    // The rows are in the prepared list's order: after the last row that does not follow it.
    int lo = 0, hi = m_pEntrustTable->rowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = compareEntrustRows(recordAt(mid), data, key);
        if (order == Qt::AscendingOrder ? c > 0 : c < 0) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

int AppEntrustWidget::sortedTradeRowFor(const TradeOverInfoData& data) const
{
    const int column = m_pTradeTable->getSortCoulunm();
    int key = column < 0 ? -1 : m_pTradeHeaderOrder->getLogicalByVisual(column);
    Qt::SortOrder order = m_pTradeTable->sortIndicatorOrder();
    if (key < 0) {
        key = TKeyTime;
        order = Qt::DescendingOrder;
    }
    const int codeColumn = tradeColumn(TKeyCode);
    int lo = 0, hi = m_pTradeTable->rowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const QTableWidgetItem* item = m_pTradeTable->item(mid, codeColumn);
        if (!item) {
            hi = mid; // rows are filled from the top: an unfilled row ends the sorted part
            continue;
        }
        const int c = compareTrade(item->data(RoleRecord).value<TradeOverInfoData>(), data, key);
        if (order == Qt::AscendingOrder ? c > 0 : c < 0) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

void AppEntrustWidget::insertSortedRow(const TradeEntrustNodeData& data)
{
    const bool wasEmpty = m_pEntrustTable->rowCount() == 0;
    const int row = sortedRowFor(data);
    m_pEntrustTable->insertRow(row);
    for (auto it = m_rowIndex.begin(); it != m_rowIndex.end(); ++it) {
        if (it.value() >= row) ++it.value();
    }
    m_rowIndex.insert(data.orderId, row);
    insertRowData(row, data);
    applySearchToRow(row);
    // The insert itself laid out the rows and widgets again (the row count's change).
    if (wasEmpty) {
        m_pEntrustTable->setCurrentItem(nullptr);
        m_pEntrustTable->setFocus(Qt::OtherFocusReason);
    }
}

void AppEntrustWidget::insertPushedRow(const TradeEntrustNodeData& data)
{
    // One row at its sorted place, the lists and indexes kept: re-reading, filtering and
    // sorting the whole day for every new order would cost tens of milliseconds and give the
    // rows in sight new widgets while the user works on them.
    const int shown = m_showPos.value(data.orderId, -1);
    if (shown >= 0 && shown < m_showList.size() && m_showList.at(shown).orderId == data.orderId) {
        m_showList[shown] = data;
    } else {
        m_showPos.insert(data.orderId, m_showList.size());
        m_showList << data;
    }
    insertSortedRow(data);
    materializeVisible();
    noteNewOrder(data.orderId);
}

void AppEntrustWidget::slotEntrustUI()
{
    if (isHidden() || !onGuiThread()) return;
    QList<TradeEntrustNodeData> pushed;
    for (const auto& d : m_entrustList) {
        if (m_pendingOrders.contains(d.orderId)) pushed << d;
    }
    takeChannelOrders();
    // A pushed order the cache no longer holds (cleared under it) stays as the page knows it.
    for (const auto& d : pushed) {
        if (!m_entrustPos.contains(d.orderId)) {
            m_entrustPos.insert(d.orderId, m_entrustList.size());
            m_entrustList << d;
        }
    }
    applyFilter(m_nFilterType);
}

void AppEntrustWidget::slotRespTradeOverRtn(TradeOverInfoData data)
{
    if (!m_bTradeLogin) return;
    noteAccount();
    if (m_tradeIds.contains(data.tradeId)) return;
    m_tradeIds.insert(data.tradeId);
    m_tradeList << data;
    // Its place found among the sorted rows: sorting a day of deals again for every deal pushed
    // cost more than the pushes' interval, and the queue of deals grew without end.
    const int row = sortedTradeRowFor(data);
    m_pTradeTable->insertRow(row);
    m_pTradeTable->myUpdateGeometry();
    insertTradeRowData(row, data);
    materializeVisibleTrades();
}

void AppEntrustWidget::slotHandleDebouncedInput()
{
    QV_LOG_DEBUG(kLog, "=======Debounced input:%s", m_pSearchEdit->text().toUtf8().constData());
    applySearch();
}

bool AppEntrustWidget::matchesSearch(const QString& needle, const TradeEntrustNodeData& d)
{
    return needle.isEmpty() || d.code.indexOf(needle) >= 0 || d.name.indexOf(needle) >= 0;
}

void AppEntrustWidget::applySearch()
{
    const QString text = m_pSearchEdit->text();
    const QString needle = text.isEmpty() ? QString() : text.trimmed().toUpper();
    CustomTable* t = m_pEntrustTable;
    const int col = entrustColumn(KeyCode);
    const int nameCol = entrustColumn(KeyName);
    // The header's per-section notices would relayout the view once per row: it is told once.
    QHeaderView* rows = t->verticalHeader();
    bool changed = false;
    const bool blocked = rows->blockSignals(true);
    for (int row = 0; row < t->rowCount(); ++row) {
        QTableWidgetItem* code = t->item(row, col);
        if (!code) continue;
        const bool hide = !needle.isEmpty() && code->data(RoleCode).toString().indexOf(needle) < 0
                          && t->item(row, nameCol)->text().indexOf(needle) < 0;
        if (rows->isSectionHidden(row) != hide) {
            rows->setSectionHidden(row, hide);
            changed = true;
        }
    }
    rows->blockSignals(blocked);
    if (changed) {
        t->myUpdateGeometry();
        t->viewport()->update();
    }
    materializeVisible();
}

void AppEntrustWidget::applySearchToRow(int row)
{
    const QString text = m_pSearchEdit->text();
    if (row < 0 || (text.isEmpty() && !m_pEntrustTable->isRowHidden(row))) return;
    const QString needle = text.isEmpty() ? QString() : text.trimmed().toUpper();
    const bool hide = !matchesSearch(needle, recordAt(row));
    if (m_pEntrustTable->isRowHidden(row) == hide) return;
    m_pEntrustTable->setRowHidden(row, hide);
    // The view would move the cell widgets of the rows below only at its next timer, after it
    // painted those rows moved: they are placed now, and every row is painted again, since at
    // the list's end the scroll offset moves with the row's height.
    m_pEntrustTable->myUpdateGeometry();
    m_pEntrustTable->viewport()->update();
}

void AppEntrustWidget::onFilterClicked()
{
    auto* button = qobject_cast<PRadioButton*>(sender());
    const int kind = m_filterButtons.indexOf(button);
    if (kind < 0) return;
    for (PRadioButton* b : m_filterButtons) {
        if (b->IsClicked()) {
            b->ClearState();
            break;
        }
    }
    button->SetClicked(true);
    m_pEntrustTable->setColumnHidden(entrustColumn(KeyFillTime), kind == 1 || kind == 3);
    applyFilter(kind);
    m_pEntrustTable->setCurrentItem(nullptr);
    m_pEntrustTable->setFocus(Qt::OtherFocusReason);
}

void AppEntrustWidget::onEntrustSort()
{
    if (m_showList.isEmpty()) return;
    QString current;
    if (m_pEntrustTable->currentIndex().isValid()) {
        if (QTableWidgetItem* item = m_pEntrustTable->item(m_pEntrustTable->currentRow(), entrustColumn(KeyCode)))
            current = item->data(RoleOrderId).toString();
    }
    refillEntrust(preparedList());
    const int row = current.isEmpty() ? -1 : rowOfOrder(current);
    if (row >= 0) {
        m_bCurrentChangeArmed = false;
        m_pEntrustTable->setCurrentItem(m_pEntrustTable->item(row, entrustColumn(KeyCode)));
        m_bCurrentChangeArmed = true;
        m_pEntrustTable->verticalScrollBar()->setValue(0);
    }
}

void AppEntrustWidget::onTradeSort()
{
    if (m_tradeList.isEmpty()) return;
    QList<TradeOverInfoData> sorted = m_tradeList;
    const int column = m_pTradeTable->getSortCoulunm();
    sortTrades(sorted, column < 0 ? -1 : m_pTradeHeaderOrder->getLogicalByVisual(column),
               m_pTradeTable->sortIndicatorOrder());
    fillTradeTable(sorted);
}

void AppEntrustWidget::onRowClicked(QTableWidgetItem* item)
{
    if (!item) return;
    QTableWidgetItem* first = m_pEntrustTable->item(item->row(), entrustColumn(KeyCode));
    if (!first) return;
    const auto d = first->data(RoleRecord).value<TradeEntrustNodeData>();
    if (d.code == m_selectedStock.code && d.exchange == m_selectedStock.exchange) return;
    int exchange = d.exchange;
    if (d.exchange == 9) {
        const StockSearch us = StockSearchCache::getInstance()->usGet(d.code);
        if (us.kind != -1) exchange = us.exchange;
    }
    m_selectedStock.kind = 1;
    m_selectedStock.target = 0;
    m_selectedStock.command = 4;
    m_selectedStock.exchange = exchange;
    m_selectedStock.code = d.code;
    m_selectedStock.name = d.name;
    m_selectedStock.lastPrice = d.price;
    m_selectedStock.tradingUnit = toInt(d.volume);
    emit sigEntrustClick(m_selectedStock);
}

void AppEntrustWidget::onTradeRowClicked(QTableWidgetItem* item)
{
    if (!item) return;
    QTableWidgetItem* first = m_pTradeTable->item(item->row(), tradeColumn(TKeyCode));
    if (!first) return;
    const auto d = first->data(RoleRecord).value<TradeOverInfoData>();
    if (d.code == m_selectedStock.code && d.exchange == m_selectedStock.exchange) return;
    int exchange = d.exchange;
    if (d.exchange == 9) {
        const StockSearch us = StockSearchCache::getInstance()->usGet(d.code);
        if (us.kind != -1) exchange = us.exchange;
    }
    m_selectedStock.kind = 1;
    m_selectedStock.target = 0;
    m_selectedStock.command = 4;
    m_selectedStock.exchange = exchange;
    m_selectedStock.code = d.code;
    m_selectedStock.name = d.name;
    m_selectedStock.lastPrice = d.price;
    m_selectedStock.tradingUnit = toInt(d.volume);
    emit sigEntrustClick(m_selectedStock);
}

// --- Context menu, keys, in-row editor --------------------------------------------------

void AppEntrustWidget::onContextMenu(const QPoint& pos)
{
    const int y = pos.y() - m_pEntrustTable->y() - m_pSplitter->y() - m_pEntrustTable->horizontalHeader()->height();
    if (y <= 0) return;
    const QPoint inView = m_pEntrustTable->viewport()->mapFrom(this, pos);
    QTableWidgetItem* under = m_pEntrustTable->itemAt(inView);
    m_menuOrderId.clear();
    m_bMenuOverOrder = under != nullptr;
    if (!under) return;
    QTableWidgetItem* first = m_pEntrustTable->item(under->row(), entrustColumn(KeyCode));
    const bool cancellable = first && first->data(RoleCancellable).toBool();
    const auto d = first ? first->data(RoleRecord).value<TradeEntrustNodeData>() : TradeEntrustNodeData();
    m_menuOrderId = d.orderId;
    const bool busy = m_busy.contains(d.orderId) || m_asking.contains(d.orderId);
    m_pModifyAction->setVisible(cancellable && d.exchange != 5 && d.exchange != 6);
    m_pCancelAction->setVisible(cancellable);
    m_pModifyAction->setEnabled(!busy);
    m_pCancelAction->setEnabled(!busy);
    m_pAllCancelAction->setVisible(true);
    m_pAllCancelAction->setEnabled(!m_cancelAllUnderway);
    m_pMenu->exec(QCursor::pos());
}

int AppEntrustWidget::rowOfEditor(const QObject* editor) const
{
    if (!editor) return -1;
    const int row = rowOfOrder(editor->property("orderId").toString());
    return row >= 0 && editorAt(row) == editor ? row : -1;
}

int AppEntrustWidget::rowOfButtons(const QObject* buttons) const
{
    if (!buttons) return -1;
    const int column = entrustColumn(KeyButtons);
    for (int row = 0; row < m_pEntrustTable->rowCount(); ++row) {
        QTableWidgetItem* item = m_pEntrustTable->item(row, column);
        if (item && item->data(Qt::UserRole).value<QObject*>() == buttons) return row;
    }
    return -1;
}

void AppEntrustWidget::onEditorStepped()
{
    auto* editor = qobject_cast<ChgPriceView*>(sender());
    if (!editor || rowOfEditor(editor) < 0) return;
    if (m_tipEditor && m_tipEditor != editor) {
        // Another row's unconfirmed price goes back when the user steps elsewhere.
        ChgPriceView* old = m_tipEditor;
        m_tipEditor.clear();
        const int oldRow = rowOfEditor(old);
        if (oldRow >= 0) old->setValueSilently(m_pEntrustTable->item(oldRow, entrustColumn(KeyPrice))->data(kNumberRole).toDouble());
    }
    m_tipEditor = editor;
    showPriceTip(editor);
}

void AppEntrustWidget::showPriceTip(ChgPriceView* editor)
{
    if (!isVisible()) return;
    const QPoint below = editor->mapToGlobal(QPoint(0, editor->height()));
    m_pPriceTip->setGeometry(below.x(), below.y(), std::max(editor->width(), 100), 35);
    m_pPriceTip->show();
    m_pPriceTip->stopHideTimer();
}

void AppEntrustWidget::onEditorOk()
{
    // Guarded: the confirmation below runs its own event loop, in which a push may remove the
    // row and free its editor.
    QPointer<ChgPriceView> editor = m_tipEditor.data();
    m_pPriceTip->hide();
    m_pPriceTip->stopHideTimer();
    const int row = rowOfEditor(editor);
    if (row < 0) {
        m_tipEditor.clear();
        return;
    }
    QTableWidgetItem* priceItem = m_pEntrustTable->item(row, entrustColumn(KeyPrice));
    const double oldPrice = priceItem->data(kNumberRole).toDouble();
    const TradeEntrustNodeData d = recordAt(row);
    auto restore = [&] {
        m_tipEditor.clear();
        // Only while the editor still stands for this order.
        if (editor && editor->property("orderId").toString() == d.orderId) editor->setValueSilently(oldPrice);
    };
    if (checkTradeLock()) return restore();
    if (m_busy.contains(d.orderId) || m_asking.contains(d.orderId)) return restore();
    m_pEntrustTable->setFocus(Qt::OtherFocusReason);
    const QString text = editor->getLText().remove(QLatin1Char(','));
    bool ok = false;
    const double price = text.toDouble(&ok);
    if (!ok || !std::isfinite(price) || price <= 0 || Utility::isEqualnumber(price, oldPrice)) return restore();
    if (!editor->isPriceOnGrid()) return restore();
    if (!wholeQuantity(d.volume)) {
        notice(-1, txt(475), txt(kTextChangeNotSentFraction));
        return restore();
    }
    Prompt p;
    p.kind = PromptKind::Change;
    p.title = txt(470);
    // As the order confirmation reads its lines: code, kind, side, quantity, the price the
    // order will have (its amount is worked out from it), validity.
    p.lines = {getCodeText(d.code, d.exchange, d.securityKind), d.orderTypeText,
               getDirectionOffsetText(d.side, d.openClose), QString::number(d.volume, 'g', 6),
               Utility::doubleToStringNoRound(price, 3), txt(269)};
    p.position = mapToGlobal(QPoint(geometry().right() / 2 - 150, geometry().top() + 50));
    if (ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::ModifyOrderWindow) && prompt(p) != 1)
        return restore();
    // The order may have been filled or cancelled while the user decided.
    const int still = rowOfOrder(d.orderId);
    if (still < 0 || !isCancellable(recordAt(still))) return restore();
    m_tipEditor.clear();
    TradeEntrustUpdateData update;
    update.orderId = d.orderId;
    update.price = price;
    update.volume = toInt(d.volume);
    sendUpdateOrder(update);
}

void AppEntrustWidget::onEditorCancel()
{
    ChgPriceView* editor = m_tipEditor;
    m_tipEditor.clear();
    m_pPriceTip->hide();
    m_pPriceTip->stopHideTimer();
    m_pEntrustTable->setFocus(Qt::OtherFocusReason);
    const int row = rowOfEditor(editor);
    if (row < 0) return;
    const TradeEntrustNodeData d = recordAt(row);
    m_pEntrustTable->item(row, entrustColumn(KeyPrice))->setData(kNumberRole, d.price);
    setEditorValue(editor, d);
}

void AppEntrustWidget::restorePrice(const QString& orderId)
{
    const int row = rowOfOrder(orderId);
    if (row < 0) return;
    if (ChgPriceView* editor = editorAt(row)) {
        if (m_tipEditor == editor) {
            m_tipEditor.clear();
            m_pPriceTip->hide();
        }
        editor->setValueSilently(m_pEntrustTable->item(row, entrustColumn(KeyPrice))->data(kNumberRole).toDouble());
    }
}

// --- Cancel ------------------------------------------------------------------------------

bool AppEntrustWidget::connected() const
{
    return m_connected ? m_connected() : OMSTradeChannel::getInstance()->isomsConnect();
}

void AppEntrustWidget::slotCancelOrder()
{
    if (checkTradeLock()) return;
    const int row = rowOfButtons(sender());
    if (row < 0) return;
    const TradeEntrustNodeData d = recordAt(row);
    if (m_busy.contains(d.orderId) || m_asking.contains(d.orderId)) return;
    TradeEntrustCancelData cancel;
    cancel.orderIds << d.orderId;
    if (confirmCancel(d)) {
        QV_LOG_INFO(kLog, "startSignal stockOrderCancel");
        sendCancel(cancel);
    }
}

void AppEntrustWidget::cancelRow(QTableWidgetItem* item)
{
    if (checkTradeLock() || !item) return;
    const int row = item->tableWidget() ? item->row() : -1;
    if (row < 0) return;
    QTableWidgetItem* first = m_pEntrustTable->item(row, entrustColumn(KeyCode));
    if (!first || !first->data(RoleCancellable).toBool()) return;
    const TradeEntrustNodeData d = recordAt(row);
    if (m_busy.contains(d.orderId) || m_asking.contains(d.orderId)) return;
    TradeEntrustCancelData cancel;
    cancel.orderIds << d.orderId;
    if (confirmCancel(d)) sendCancel(cancel);
}

bool AppEntrustWidget::confirmCancel(const TradeEntrustNodeData& d)
{
    // A cancel again after one of unknown outcome: one question, whatever the flags say.
    if (m_unknownRequests.contains(d.orderId)) return confirmRepeat(d, false) && stillTheOrderAsked(d);
    if (!ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::CancelOrderWindow)) return true;
    Prompt p;
    p.kind = PromptKind::Cancel;
    p.title = txt(440);
    p.lines = {getCodeText(d.code, d.exchange, d.securityKind), d.orderTypeText,
               getDirectionOffsetText(d.side, d.openClose), QString::number(d.volume, 'g', 6),
               Utility::doubleToStringNoRound(d.price, 3), txt(269)};
    p.position = mapToGlobal(QPoint(geometry().right() / 2 - 150, geometry().top() + 50));
    // Marked while the question is open, so a second click cannot ask again; the answer's
    // deadline starts only when the cancel leaves.
    m_asking.insert(d.orderId);
    refreshRowActions(d.orderId);
    const int answer = prompt(p);
    m_asking.remove(d.orderId);
    refreshRowActions(d.orderId);
    return answer == 1 && stillTheOrderAsked(d);
}

bool AppEntrustWidget::stillTheOrderAsked(const TradeEntrustNodeData& d) const
{
    // The question ran its own event loop: a logout, the lock or a refill may have taken the
    // order away, or another order (after a restart of the order system) hold its id now.
    if (!m_bTradeLogin || !LocalMemoryCache::getInstance()->getAccountLoginStatus()) return false;
    const int at = m_entrustPos.value(d.orderId, -1);
    if (at < 0 || at >= m_entrustList.size() || m_entrustList.at(at).orderId != d.orderId) return false;
    const TradeEntrustNodeData& now = m_entrustList.at(at);
    return isCancellable(now) && now.code == d.code && now.exchange == d.exchange && now.side == d.side
           && now.insertTimeText == d.insertTimeText;
}

void AppEntrustWidget::sendCancel(TradeEntrustCancelData& data)
{
    if (!connected()) {
        notice(-1, txt(394), txt(922));
        return;
    }
    data.account = SystemSingleton::getInstance()->getFoundsAccount();
    QList<quint64> serials;
    for (const QString& id : data.orderIds) serials << markBusy(id, false, 0);
    const TradeEntrustCancelData copy = data;
    const CancelCall call = m_cancelCall ? m_cancelCall : CancelCall([](const TradeEntrustCancelData& one) {
        return OMSTradeChannel::getInstance()->reqEntrustCacnel(one);
    });
    QPointer<AppEntrustWidget> self(this);
    QtConcurrent::run([self, call, copy, serials] {
        // One request per order, so each order learns whether its own cancel left.
        QList<QPair<QString, int>> results;
        for (const QString& id : copy.orderIds) {
            TradeEntrustCancelData one = copy;
            one.orderIds = QStringList{id};
            results << qMakePair(id, call(one));
        }
        QMetaObject::invokeMethod(qApp, [self, results, serials] {
                if (self) self->onSendResults(false, results, serials);
            }, Qt::QueuedConnection);
    });
}

void AppEntrustWidget::slotAllCancel(bool)
{
    if (checkTradeLock() || isHidden()) return;
    // Repeats (a held key, a second click) are ignored while one is being asked or sent.
    if (m_cancelAllUnderway) return;
    TradeEntrustCancelData cancel;
    for (const auto& d : m_entrustList) {
        if (isOrderStatusActive(d.status, 4) && !m_busy.contains(d.orderId) && !m_asking.contains(d.orderId))
            cancel.orderIds << d.orderId;
    }
    m_cancelAllUnderway = true;
    m_cancelAllDeadline = 0; // no deadline while the user decides
    if (ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::AllRepealWindow)) {
        Prompt p;
        p.kind = PromptKind::CancelAll;
        p.title = txt(494);
        p.lines = {QStringLiteral("     ") + txt(493).arg(cancel.orderIds.size())};
        if (prompt(p) != 1) {
            m_cancelAllUnderway = false;
            return;
        }
        // Orders that left the working states or got a cancel of their own meanwhile.
        QStringList still;
        for (const QString& id : cancel.orderIds) {
            const int at = m_entrustPos.value(id, -1);
            const bool known = at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == id;
            if (known && isOrderStatusActive(m_entrustList.at(at).status, 4) && !m_busy.contains(id)) still << id;
        }
        cancel.orderIds = still;
        // Logged out or locked while the user decided: nothing goes.
        if (!m_bTradeLogin || !LocalMemoryCache::getInstance()->getAccountLoginStatus()) {
            m_cancelAllUnderway = false;
            return;
        }
    }
    QV_LOG_INFO(kLog, "startSignal stockAllOrderCancel");
    if (cancel.orderIds.isEmpty() || !connected()) {
        m_cancelAllUnderway = false;
        if (!connected()) notice(-1, txt(394), txt(922));
        return;
    }
    m_cancelAllIds = QSet<QString>(cancel.orderIds.begin(), cancel.orderIds.end());
    m_cancelAllDeadline = now() + m_answerLimitMs;
    m_pAllCancelBtn->setEnabled(false);
    sendCancel(cancel);
    if (!m_pDeadlineTimer->isActive()) m_pDeadlineTimer->start();
}

void AppEntrustWidget::cancelAllIfAny()
{
    if (!m_entrustList.isEmpty()) slotAllCancel(true);
}

// --- Change --------------------------------------------------------------------------

void AppEntrustWidget::slotModifyConfirmed(int quantity, double price, int, QString orderId)
{
    if (QWidget* w = qobject_cast<QWidget*>(sender())) w->close();
    TradeEntrustUpdateData update;
    update.orderId = orderId;
    update.price = price;
    update.volume = quantity;
    sendUpdateOrder(update);
}

void AppEntrustWidget::sendUpdateOrder(TradeEntrustUpdateData& data)
{
    const QString oldOrder = m_strUpdateOrder;
    m_pendingUpdate = data;
    m_strUpdateOrder = data.orderId;
    m_dblUpdatePrice = data.price;
    QV_LOG_INFO(kLog, "startSignal updateOrder strOldOrder: %s , m_strUpdateOrder: %s , m_dblUpdatePrice: %f",
                oldOrder.toUtf8().constData(), m_strUpdateOrder.toUtf8().constData(), m_dblUpdatePrice);
    if (m_busy.contains(data.orderId) || m_asking.contains(data.orderId)) {
        // One change or cancel per order at a time; this one is not sent, and the trader hears so.
        restorePrice(data.orderId);
        m_strUpdateOrder.clear();
        m_dblUpdatePrice = 0;
        notice(-1, txt(475), txt(kTextChangeNotSentBusy));
        return;
    }
    if (m_unknownRequests.contains(data.orderId)) {
        const int row = rowOfOrder(data.orderId);
        const bool asked = row >= 0 && confirmRepeat(recordAt(row), true);
        // The order may have ended, or got another request, while the user decided.
        const int still = rowOfOrder(data.orderId);
        if (!asked || still < 0 || !isCancellable(recordAt(still)) || m_busy.contains(data.orderId)) {
            restorePrice(data.orderId);
            m_strUpdateOrder.clear();
            m_dblUpdatePrice = 0;
            return;
        }
    }
    if (!m_bOmsConnected) {
        if (!m_strUpdateOrder.isEmpty()) restorePrice(m_strUpdateOrder);
        m_strUpdateOrder.clear();
        m_dblUpdatePrice = 0;
        notice(-1, txt(475), txt(464) + QStringLiteral(":   ") + txt(85));
        return;
    }
    sendUpdate(data);
}

void AppEntrustWidget::sendUpdate(TradeEntrustUpdateData& data)
{
    m_strUpdateOrder.clear();
    m_dblUpdatePrice = 0;
    m_strSendingOrder = data.orderId;
    data.account = SystemSingleton::getInstance()->getFoundsAccount();
    if (!connected()) {
        restorePrice(data.orderId);
        notice(-1, txt(394), txt(922));
        return;
    }
    const int row = rowOfOrder(data.orderId);
    const QList<quint64> serials{markBusy(data.orderId, true, row >= 0 ? recordAt(row).price : 0)};
    const TradeEntrustUpdateData copy = data;
    const UpdateCall call = m_updateCall ? m_updateCall : UpdateCall([](const TradeEntrustUpdateData& one) {
        return OMSTradeChannel::getInstance()->reqEntrustUpdate(one);
    });
    QPointer<AppEntrustWidget> self(this);
    QtConcurrent::run([self, call, copy, serials] {
        const QList<QPair<QString, int>> results{qMakePair(copy.orderId, call(copy))};
        QMetaObject::invokeMethod(qApp, [self, results, serials] {
                if (self) self->onSendResults(true, results, serials);
            }, Qt::QueuedConnection);
    });
}

void AppEntrustWidget::onSendResults(bool change, const QList<QPair<QString, int>>& results,
                                     const QList<quint64>& serials)
{
    // A request that did not leave has no answer to wait for: the user hears of it now, not as
    // an unknown outcome when its time runs out. One already answered (the order system's own
    // "not connected" answer) is not told twice.
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const QString& id = results.at(i).first;
        if (results.at(i).second == 0) continue;
        QV_LOG_ERROR(kLog, "order %s: the %s was not sent, result %d", id.toUtf8().constData(),
                     change ? "change" : "cancel", results.at(i).second);
        auto it = m_busy.constFind(id);
        if (it == m_busy.constEnd() || it.value().serial != serials.value(i)) continue;
        releaseBusy(id);
        if (change) restorePrice(id);
        if (m_cancelAllIds.remove(id) && m_cancelAllIds.isEmpty()) {
            m_cancelAllUnderway = false;
            m_cancelAllDeadline = 0;
            m_pAllCancelBtn->setEnabled(true);
        }
        failed = true;
    }
    if (failed) notice(-1, change ? txt(475) : txt(474), txt(464) + QStringLiteral(":   ") + txt(511));
}

// --- Answers -------------------------------------------------------------------------

void AppEntrustWidget::slotRespEntrustCancel(QV::RspInfoField info) { slotRespEntrustCancelOf(QString(), info); }

void AppEntrustWidget::slotRespEntrustUpdate(QV::RspInfoField info) { slotRespEntrustUpdateOf(m_strSendingOrder, info); }

void AppEntrustWidget::slotRespEntrustCancelOf(QString orderId, QV::RspInfoField info)
{
    if (!orderId.isEmpty()) endRequest(orderId);
    if (info.ErrorID == 0) return;
    if (!orderId.isEmpty()) m_refusalTold.insert(orderId);
    notice(info.ErrorID, txt(474), txt(464) + QStringLiteral(":   ") + refusalText(info));
}

void AppEntrustWidget::slotRespEntrustUpdateOf(QString orderId, QV::RspInfoField info)
{
    if (!orderId.isEmpty()) endRequest(orderId);
    if (info.ErrorID == 0) return;
    // Only the refused order's editor goes back, whatever was sent after it.
    restorePrice(orderId);
    if (!orderId.isEmpty()) m_refusalTold.insert(orderId);
    notice(info.ErrorID, txt(475), txt(464) + QStringLiteral(":   ") + refusalText(info));
}

void AppEntrustWidget::onServiceStatus(MsgServiceStatus& status)
{
    if (status.type != 2) return;
    m_bOmsConnected = status.state != 1;
    // The channel forgets its lists when the link goes; they are complete again at the next
    // list answer.
    if (status.state == 1) m_bCacheIncomplete = true;
}

// --- Requests under way ------------------------------------------------------------

quint64 AppEntrustWidget::markBusy(const QString& orderId, bool change, double oldPrice)
{
    m_refusalTold.remove(orderId);
    Underway u;
    u.deadline = now() + m_answerLimitMs;
    u.change = change;
    u.oldPrice = oldPrice;
    u.serial = ++m_nextSerial;
    m_busy.insert(orderId, u);
    refreshRowActions(orderId);
    if (!m_pDeadlineTimer->isActive()) m_pDeadlineTimer->start();
    return u.serial;
}

void AppEntrustWidget::releaseBusy(const QString& orderId)
{
    if (m_busy.remove(orderId) == 0) return;
    refreshRowActions(orderId);
}

void AppEntrustWidget::endRequest(const QString& orderId)
{
    m_unknownRequests.remove(orderId);
    if (m_busy.contains(orderId)) releaseBusy(orderId);
    else refreshRowActions(orderId);
    if (m_cancelAllIds.remove(orderId) && m_cancelAllIds.isEmpty()) {
        m_cancelAllUnderway = false;
        m_cancelAllDeadline = 0;
        m_pAllCancelBtn->setEnabled(true);
    }
    settleUnknown(orderId);
}

bool AppEntrustWidget::reportEndsRequest(const TradeEntrustNodeData& data) const
{
    if (isFinalStatus(data.status)) return true;
    const auto busy = m_busy.constFind(data.orderId);
    const bool underway = busy != m_busy.constEnd() || m_unknownRequests.contains(data.orderId)
                          || m_cancelAllIds.contains(data.orderId);
    if (!underway) return false;
    const bool change = busy != m_busy.constEnd() ? busy.value().change : m_unknownRequests.value(data.orderId, false);
    // 4 cancel refused, 8 cancelled; 5 change refused, 10 replaced.
    return change ? (data.execType == 5 || data.execType == 10) : (data.execType == 4 || data.execType == 8);
}

QString AppEntrustWidget::statusShown(const TradeEntrustNodeData& data) const
{
    int text = 0;
    const auto busy = m_busy.constFind(data.orderId);
    if (busy != m_busy.constEnd()) text = busy.value().change ? kTextChangeSent : kTextCancelSent;
    else if (m_unknownRequests.contains(data.orderId))
        text = m_unknownRequests.value(data.orderId) ? kTextChangeUnknown : kTextCancelUnknown;
    if (text == 0 || isFinalStatus(data.status)) return data.statusText;
    const QString shown = txt(text);
    return shown.contains(QLatin1String("%1")) ? shown.arg(data.statusText) : data.statusText;
}

bool AppEntrustWidget::confirmRepeat(const TradeEntrustNodeData& d, bool change)
{
    if (!m_unknownRequests.contains(d.orderId)) return true;
    Prompt p;
    p.kind = PromptKind::Repeat;
    p.title = change ? txt(470) : txt(440);
    p.lines = {getCodeText(d.code, d.exchange, d.securityKind) + QLatin1Char(' ') + d.name,
               txt(change ? kTextRepeatChange : kTextRepeatCancel)};
    p.position = mapToGlobal(QPoint(geometry().right() / 2 - 150, geometry().top() + 50));
    m_asking.insert(d.orderId);
    refreshRowActions(d.orderId);
    const int answer = prompt(p);
    m_asking.remove(d.orderId);
    refreshRowActions(d.orderId);
    return answer == 1;
}

void AppEntrustWidget::checkDeadlines()
{
    const qint64 t = now();
    QStringList late;
    for (auto it = m_busy.cbegin(); it != m_busy.cend(); ++it) {
        if (it.value().deadline <= t) late << it.key();
    }
    bool unknown = false;
    for (const QString& id : late) {
        // No answer in time: the outcome is unknown, not failed; the order's later reports
        // still update its row. The order may be acted on again.
        const bool change = m_busy.value(id).change;
        m_unknownRequests.insert(id, change);
        releaseBusy(id);
        if (change) restorePrice(id);
        m_unknown.add(id);
        unknown = true;
    }
    if (m_cancelAllUnderway && m_cancelAllDeadline > 0 && m_cancelAllDeadline <= t) {
        m_cancelAllUnderway = false;
        m_cancelAllDeadline = 0;
        for (const QString& id : m_cancelAllIds) m_unknown.add(id);
        unknown = unknown || !m_cancelAllIds.isEmpty();
        m_cancelAllIds.clear();
        m_pAllCancelBtn->setEnabled(true);
    }
    if (m_busy.isEmpty() && !(m_cancelAllUnderway && m_cancelAllDeadline > 0)) m_pDeadlineTimer->stop();
    if (unknown) showUnknownNotice();
}

void AppEntrustWidget::showUnknownNotice()
{
    if (m_notice) m_notice(-1, txt(394), txt(9160));
    m_unknown.show(txt(394), txt(9160), fontSize());
}

void AppEntrustWidget::settleUnknown(const QString& orderId)
{
    m_unknown.settle(orderId);
}

int AppEntrustWidget::prompt(const Prompt& p)
{
    if (m_prompt) return m_prompt(p);
    QList<QString> lines = p.lines;
    switch (p.kind) {
    case PromptKind::Change: return TradePrompts::DataBase(ReadLocalDataBase::ModifyOrderWindow, p.title, p.position, lines);
    case PromptKind::Cancel: return TradePrompts::DataBase(ReadLocalDataBase::CancelOrderWindow, p.title, p.position, lines);
    case PromptKind::CancelAll:
        return TradePrompts::DataBase(ReadLocalDataBase::AllRepealWindow, p.title, lines.value(0), false, this);
    case PromptKind::Repeat: return showInfo(p.title, lines.join(QLatin1Char('\n')), fontSize(), true, false, this);
    }
    return 0;
}

void AppEntrustWidget::notice(int code, const QString& title, const QString& text)
{
    if (m_notice) return m_notice(code, title, text);
    // The text says it all (a refusal's is made from the error table already). Not modal: a
    // box the trader has not closed yet holds up no answer, push or later notice behind it.
    auto* box = new MessageDialog(title, true, true, nullptr);
    box->SetSizeFont(text, fontSize());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

// --- Orders sent, awaiting their first report --------------------------------------

bool AppEntrustWidget::isSentOrder(const TradeEntrustNodeData& order) { return order.orderId.startsWith(kSentMark); }

void AppEntrustWidget::onOrderAwaiting(int requestId)
{
    if (!m_bTradeLogin) return;
    SentOrder sent;
    // Not awaited any more: its answer or report came first, and shows it.
    if (!OMSTradeChannel::getInstance()->awaitedOrder(requestId, &sent.row, &sent.knownIds)) return;
    // Rows the page had before are other orders, also one the channel has not listed yet.
    for (const auto& d : m_entrustList)
        if (!isSentOrder(d)) sent.knownIds.insert(d.orderId);
    sent.row.orderId = sentOrderKey(requestId);
    sent.row.statusText = txt(kTextSent);
    sent.row.statusInfo = txt(kTextSentInfo);
    m_sentOrders[requestId] = sent;
    showSentOrder(sent.row);
}

void AppEntrustWidget::onOrderOutcomeUnknown(int requestId)
{
    const auto it = m_sentOrders.find(requestId);
    if (it == m_sentOrders.end()) return;
    // Unknown, not failed: the row stays and its report will still replace it.
    it->second.row.statusText = txt(kTextSentUnknown);
    it->second.row.statusInfo = txt(kTextSentUnknownInfo);
    showSentOrder(it->second.row);
}

void AppEntrustWidget::onOrderAnswered(int requestId, int errorId)
{
    // A refusal has no order to show (a report of it, if any, brings its own row); an
    // acceptance keeps the row until the report or the list brings the order.
    if (errorId != 0) dropSentOrder(requestId);
}

void AppEntrustWidget::showSentOrder(const TradeEntrustNodeData& row)
{
    const int at = m_entrustPos.value(row.orderId, -1);
    if (at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == row.orderId) {
        m_entrustList[at] = row;
    } else {
        m_entrustPos.insert(row.orderId, m_entrustList.size());
        m_entrustList << row;
    }
    if (isHidden() || !onGuiThread()) {
        m_bStale = true;
        return;
    }
    const int shown = m_showPos.value(row.orderId, -1);
    const bool listed = shown >= 0 && shown < m_showList.size() && m_showList.at(shown).orderId == row.orderId;
    if (listed) m_showList[shown] = row;
    const int existing = rowOfOrder(row.orderId);
    if (existing >= 0) {
        updateRowData(existing, row);
        return;
    }
    if (!matchesFilter(m_nFilterType, row)) return;
    if (!listed) {
        m_showPos.insert(row.orderId, m_showList.size());
        m_showList << row;
    }
    // At its sorted place, as a pushed order; not announced as the new order (it has no id).
    insertSortedRow(row);
    materializeVisible();
}

void AppEntrustWidget::dropSentOrder(int requestId)
{
    const auto it = m_sentOrders.find(requestId);
    if (it == m_sentOrders.end()) return;
    const QString key = it->second.row.orderId;
    m_sentOrders.erase(it);
    const int at = m_entrustPos.value(key, -1);
    if (at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == key) {
        m_entrustList.removeAt(at);
        rebuildEntrustPos();
    }
    const int shown = m_showPos.value(key, -1);
    if (shown >= 0 && shown < m_showList.size() && m_showList.at(shown).orderId == key) {
        m_showList.removeAt(shown);
        rebuildShowPos();
    }
    const int row = rowOfOrder(key);
    if (row < 0) return;
    m_bCurrentChangeArmed = false;
    removeEntrustRow(row);
    QTimer::singleShot(0, this, [this] { m_bCurrentChangeArmed = true; });
}

void AppEntrustWidget::claimSentOrder(const TradeEntrustNodeData& row)
{
    if (m_sentOrders.empty() || isSentOrder(row)) return;
    // The oldest sent order it can be, as the channel pairs reports with requests.
    for (auto& entry : m_sentOrders) {
        if (entry.second.knownIds.contains(row.orderId) || !sameSentOrder(entry.second.row, row)) continue;
        const int requestId = entry.first;
        for (auto& other : m_sentOrders) other.second.knownIds.insert(row.orderId);
        dropSentOrder(requestId);
        return;
    }
}

void AppEntrustWidget::mergeSentOrders(const QList<TradeEntrustNodeData>& listed, bool wholeList)
{
    if (m_sentOrders.empty()) return;
    for (const auto& d : listed) claimSentOrder(d);
    if (wholeList) {
        // The order system's whole list without it, and the channel waits no more: its
        // acceptance came without a row, or it never reached the system. Nothing will replace it.
        QList<int> gone;
        for (const auto& entry : m_sentOrders)
            if (!OMSTradeChannel::getInstance()->awaitedOrder(entry.first, nullptr)) gone << entry.first;
        for (int id : gone) dropSentOrder(id);
    }
    for (const auto& entry : m_sentOrders) {
        const TradeEntrustNodeData& row = entry.second.row;
        if (m_entrustPos.contains(row.orderId)) continue;
        m_entrustPos.insert(row.orderId, m_entrustList.size());
        m_entrustList << row;
    }
}

// --- The order just sent ------------------------------------------------------------

void AppEntrustWidget::expectNewOrder()
{
    // Its report may have come just before the ticket said it sent it.
    if (!m_lastNewOrder.isEmpty() && now() - m_lastNewAt <= 2000 && rowOfOrder(m_lastNewOrder) >= 0) {
        m_bRevealPending = false;
        revealOrder(m_lastNewOrder);
        return;
    }
    m_bRevealPending = true;
    m_revealUntil = now() + m_answerLimitMs;
}

void AppEntrustWidget::noteFreshOrders()
{
    const QStringList fresh = m_freshOrders;
    m_freshOrders.clear();
    for (int i = fresh.size() - 1; i >= 0; --i) {
        if (rowOfOrder(fresh.at(i)) >= 0) return noteNewOrder(fresh.at(i));
    }
}

void AppEntrustWidget::noteNewOrder(const QString& orderId)
{
    m_lastNewOrder = orderId;
    m_lastNewAt = now();
    if (!m_bRevealPending) return;
    if (now() > m_revealUntil) {
        m_bRevealPending = false;
        return;
    }
    m_bRevealPending = false;
    revealOrder(orderId);
}

void AppEntrustWidget::revealOrder(const QString& orderId)
{
    const int row = rowOfOrder(orderId);
    if (row < 0 || isHidden()) return;
    QTableWidgetItem* item = m_pEntrustTable->item(row, entrustColumn(KeyCode));
    if (!item) return;
    // Selected and in sight; not a pick: the ticket keeps its stock.
    m_pEntrustTable->setCurrentItem(item);
    m_pEntrustTable->scrollToItem(item, QAbstractItemView::EnsureVisible);
    materializeVisible();
}

// --- Modify windows ----------------------------------------------------------------

int AppEntrustWidget::openModifyWindows() const
{
    int n = 0;
    for (const auto& w : m_modifyWindows) n += !w.isNull() && w->isVisible();
    return n;
}

void AppEntrustWidget::openModifyForRow(int row)
{
    if (checkTradeLock() || row < 0) return;
    m_editNode = recordAt(row);
    if (m_busy.contains(m_editNode.orderId) || m_asking.contains(m_editNode.orderId)) return;
    const StockSearch stock = m_editNode.exchange == 9
                                  ? StockSearchCache::getInstance()->usGet(m_editNode.code)
                                  : StockSearchCache::getInstance()->quickGet(m_editNode.code, m_editNode.exchange);
    if (stock.kind == -1) {
        // The search index knows no instrument of this market and code (a market the terminal
        // does not list): the window would have no steps or lots to check against.
        notice(-1, txt(394), txt(9161));
        return;
    }
    openModifyWindow(stock, m_editNode.price);
}

void AppEntrustWidget::openModifyWindow(const StockSearch& stock, double price)
{
    int index = -1;
    for (int i = 0; i < kModifySlots; ++i) {
        // A closed window is free at once, before its deletion runs.
        if (m_modifyWindows[i].isNull() || !m_modifyWindows[i]->isVisible()) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        notice(-1, txt(394), txt(858));
        return;
    }
    if (!g_modifyFactory) return;
    ModifyRequest request;
    request.slot = kFirstModifySlot + index;
    request.title = txt(496);
    request.stock = stock;
    request.order = m_editNode;
    request.price = price;
    QWidget* window = g_modifyFactory(this, request);
    if (!window) return;
    m_modifyWindows[index] = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* top = this->window();
    const QPoint centre = top->contentsRect().center();
    const int n = index + 1;
    window->move(top->mapToGlobal(
        QPoint(centre.x() + 20 * n - window->width() / 2, centre.y() + 25 * n - window->height() / 2)));
    window->show();
    window->raise();
    window->activateWindow();
}
