#include "AppEntrustWidget.h"

#include "AppEntrustWidgetShared.h"
#include "BlankColumnFill.h"
#include "CellPlacingDelegate.h"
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

using namespace entrustwidget;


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
    for (int key = 0; key < KeyStretch; ++key)
        m_pEntrustTable->setColumnHeaderAlignment(entrustColumn(key), kEntrustAlign[key]);
    const QList<int> widths = parseWidths(ini.value(QStringLiteral("HeaderWidth/AppEntrustWidget")).toString());
    if (widths.size() == m_pEntrustTable->columnCount()) {
        for (int key = 0; key < widths.size(); ++key) {
            // Every page saves its widths when it goes: a status width of the former first
            // width was not the trader's choice, and takes the one its states need.
            const int w = key == KeyStatus && widths[key] == kEntrustWidth[KeyStatus] ? statusColumnWidth(m_font, widths[key])
                                                                                       : widths[key];
            m_pEntrustTable->setColumnWidth(entrustColumn(key), w);
        }
    } else {
        for (int key = KeyName; key <= KeyClientId; ++key)
            m_pEntrustTable->setColumnWidth(entrustColumn(key), key == KeyStatus ? statusColumnWidth(m_font, kEntrustWidth[key])
                                                                                 : kEntrustWidth[key]);
    }
    BlankColumnFill::install(m_pEntrustTable, entrustColumn(KeyStretch));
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
    for (int key = 0; key < TradeColumns; ++key) {
        const int w = key == TKeyTime ? timeColumnWidth(m_pTradeTable, m_font, kTradeWidth[key], QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                      : kTradeWidth[key];
        m_pTradeTable->setColumnWidth(tradeColumn(key), stored ? widths[key] : w);
    }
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
        m_unknownNamed.clear();
        m_sentOrders.clear();
        m_goneTold.clear();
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
        m_goneTold.clear();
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

void AppEntrustWidget::tellGoneOrders(const QList<TradeEntrustNodeData>& working)
{
    const QList<TradeEntrustNodeData> cache = OMSTradeChannel::getInstance()->getEntrustList();
    QSet<QString> listed;
    for (const auto& d : cache) listed.insert(d.orderId);
    QList<TradeEntrustNodeData> gone;
    for (const auto& d : working)
        if (!listed.contains(d.orderId) && !m_goneTold.contains(d.orderId)) gone << d;
    if (gone.isEmpty()) return;
    const auto name = [](const TradeEntrustNodeData& d) {
        return QStringLiteral("%1 (%2)").arg(d.orderId, getCodeText(d.code, d.exchange, d.securityKind));
    };
    QStringList names;
    for (const auto& d : gone) {
        names << name(d);
        m_goneTold.insert(d.orderId);
    }
    QV_LOG_ERROR(kLog, "working orders no longer listed by the order system: %s", names.join(QStringLiteral(", ")).toUtf8().constData());
    QSet<QString> own;
    for (const auto& d : gone)
        if (OMSTradeChannel::getInstance()->isOwnOrder(d.orderId)) own.insert(d.orderId);
    // One notice for them all, whether the page is shown or not: it is told at the login that
    // read the list, not when the trader next opens the page.
    const QString text = GoneOrdersNotice::text(gone, own, name);
    if (m_notice) m_notice(-1, txt(394), text);
    else GoneOrdersNotice::open(txt(394), text);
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
    tellGoneOrders(working);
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
    if (answered) settleByList();
    // An order the channel's cache shows ended has the outcome of its change or cancel, also
    // when the page read the cache without a push of that state (a reload).
    QStringList ids = m_busy.keys() + m_unknownRequests.keys();
    ids.removeDuplicates();
    for (const QString& id : ids)
        if (orderEnded(id)) endRequest(id);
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
