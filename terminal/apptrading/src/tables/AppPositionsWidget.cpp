#include "AppPositionsWidget.h"

#include "AppPositionsValuation.h"
#include "BlankColumnFill.h"
#include "ElidedCellTips.h"
#include "ExportWorkbook.h"
#include "PositionInfoWidget.h"

#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/HandOverTick.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/TickInner.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/StockInformation.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SarvikChartLib/TableHeaderOrder.h>
#include <SarvikCommon/HandlerGate.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace V = AppPositionsValuation;

namespace {

constexpr int kPosColumns = 11;
constexpr int kPosRawRole = 14;
const char* const kPosTableKey = "AppPositionsWidget";
constexpr int kPosSubscribeLimit = 50;

double posFiniteOr0(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// The order system's numbers as the page can show and add them: what is not a number counts 0.
void posNeaten(TradePositionNodeData& p)
{
    for (double* v : {&p.lastPrice, &p.costPrice, &p.marketValue, &p.profitRatio, &p.profit, &p.share,
                      &p.exchangeRate, &p.totalMarketValue, &p.loanRate, &p.costPriceNet, &p.volume,
                      &p.sellableVolume})
        *v = posFiniteOr0(*v);
}

bool posLessBy(int key, const TradePositionNodeData& a, const TradePositionNodeData& b)
{
    switch (key) {
    case 0:
        return a.code.toUtf8() < b.code.toUtf8();
    case 1:
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    case 2:
        return a.volume < b.volume;
    case 3:
        return a.sellable < b.sellable;
    case 4:
        return a.profit < b.profit;
    case 5:
        return a.profitRatio < b.profitRatio;
    case 6:
        return a.costPrice < b.costPrice;
    case 7:
        return a.lastPrice < b.lastPrice;
    case 8:
        return a.marketValue < b.marketValue;
    case 9:
        return a.share < b.share;
    default:
        return false;
    }
}

QTableWidgetItem* posItem(const QString& text, const QFont& font, Qt::Alignment align)
{
    auto* item = new QTableWidgetItem(text);
    item->setFont(font);
    item->setTextAlignment(align);
    return item;
}

const Qt::Alignment kPosRight = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kPosLeft = Qt::AlignLeft | Qt::AlignVCenter;

// Prices and order events reach the page all day: its sites write a few lines a minute.
bool fewAMinute(QV::Base::Common::detail::LogBudget& budget, long long& leftOut)
{
    return QV::Base::Common::Log::isInfoEnabled("") && budget.takeThisMinute(leftOut);
}

} // namespace

struct AppPositionsWidget::ExportGuard {
    std::mutex mutex;
    AppPositionsWidget* page = nullptr;

    // Pool thread: posts the outcome to the page while it lives.
    void report(bool written)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!page) return;
        AppPositionsWidget* p = page;
        QMetaObject::invokeMethod(
            p, [p, written] { written ? emit p->sigOutExeclOver() : emit p->sigOutExeclFailed(); },
            Qt::QueuedConnection);
    }
};

AppPositionsWidget::AppPositionsWidget(QWidget* parent)
    : AppTableBaseWidget(parent)
    , m_exportGuard(std::make_shared<ExportGuard>())
    , m_gate(std::make_shared<HandlerGate>())
{
    m_exportGuard->page = this;
    setAttribute(Qt::WA_StyledBackground, true); // the skin paints the page's background
    m_subscriptionPool.setMaxThreadCount(1);
    m_subscriptionPool.setExpiryTimeout(-1);
    // The quote client leaves the mainland rows out of the position list it receives: those
    // instruments' snapshots are subscribed one by one, as the ticket subscribes its own, so
    // they come as the ticket's do. Both run on the one-thread pool, which orders them.
    auto mainland = std::make_shared<std::vector<Market::Quote::InstrumentKey>>();
    m_subscriber.subscribe = [mainland](const std::vector<Market::Quote::InstrumentKey>& keys) {
        StockDataCenter* centre = StockDataCenter::getInstance();
        centre->getPositionList(keys);
        std::vector<Market::Quote::InstrumentKey> wanted;
        for (const Market::Quote::InstrumentKey& k : keys)
            if (V::marketOf(k.exchange) == V::Market::CN) wanted.push_back(k);
        const auto held = [](const std::vector<Market::Quote::InstrumentKey>& in, const Market::Quote::InstrumentKey& k) {
            return std::find(in.begin(), in.end(), k) != in.end();
        };
        // The centre counts its subscribers: only what this list adds or drops changes.
        for (const Market::Quote::InstrumentKey& k : wanted)
            if (!held(*mainland, k)) centre->updateExistStockMsg(k, SubSnapshot, true);
        for (const Market::Quote::InstrumentKey& k : *mainland)
            if (!held(wanted, k)) centre->updateExistStockMsg(k, SubSnapshot, false);
        mainland->swap(wanted);
    };
    m_subscriber.unsubscribe = [mainland] {
        StockDataCenter* centre = StockDataCenter::getInstance();
        centre->unGetPositionList();
        for (const Market::Quote::InstrumentKey& k : *mainland) centre->updateExistStockMsg(k, SubSnapshot, false);
        mainland->clear();
    };
    m_source = [] { return OMSTradeChannel::getInstance()->getPositionList(); };
    m_snapshotPrice = [](const QString& code, int exchange) {
        const auto stock = StockDataCenter::getInstance()->getStock(code, exchange);
        const auto snap = stock ? stock->getQuoteSnap() : nullptr;
        return snap ? snap->last : 0.0;
    };
    m_query = [] {
        const TradePositionReqData request{SystemSingleton::getInstance()->getFoundsAccount()};
        QtConcurrent::run(QThreadPool::globalInstance(),
                          [request] { OMSTradeChannel::getInstance()->reqPositionList(request); });
    };
    m_chooseDirectory = [this] { return ExportWorkbook::chooseFolder(this, iniPath()); };
    m_showMessage = [](const QString& title, const QString& text) {
        showInfo(title, text, ScreensDpi::getInstance().getFontsize(), true, true, nullptr);
    };

    m_font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    const QString style = QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize());

    m_pTable = new CustomTable(this);
    m_pTable->horizontalHeader()->setSectionsMovable(true);
    connect(m_pTable, &QTableWidget::itemClicked, this, &AppPositionsWidget::onRowClicked);
    connect(m_pTable, &CustomTable::sigTableSort, this, &AppPositionsWidget::sortAndFill);
    connect(m_pTable, &QTableWidget::currentItemChanged, this,
            [this](QTableWidgetItem* current, QTableWidgetItem*) { onRowClicked(current); });
    connect(m_pTable->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { addVisibleCellWidgets(); });

    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        const QVariant v = ini.value(QStringLiteral("Setting/ShowClear"));
        if (v.isValid()) m_bShowClear = v.toBool();
    }
    ElidedCellTips::install(m_pTable, m_pTable->horizontalHeader());

    m_pHeaderOrder = new TableHeaderOrder(this);
    connect(m_pTable->horizontalHeader(), &QHeaderView::sectionMoved, m_pHeaderOrder,
            &TableHeaderOrder::slotHeaderMoved);
    connect(m_pHeaderOrder, &TableHeaderOrder::sigHeaderOrder, this, [this](const QString& order) {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("HeaderOrder/%1").arg(QLatin1String(kPosTableKey)), order);
    });
    setUpHeader();

    m_pKeyFilter = new ShieldSpritKeyFilter(this);
    m_pSearchIcon = new QLabel;
    m_pSearchIcon->setMaximumSize(16, 16);
    m_pSearchIcon->setPixmap(QPixmap(QStringLiteral(":/Images/search.png")));
    m_pSearchIcon->setScaledContents(true);
    m_pSearchEdit = new QLineEdit(this);
    m_pSearchEdit->setTextMargins(20, 0, 0, 0);
    m_pSearchEdit->setObjectName(QStringLiteral("numEdit"));
    m_pSearchEdit->setStyleSheet(style);
    m_pSearchEdit->installEventFilter(m_pKeyFilter);
    m_pSearchEdit->installEventFilter(this);
    m_pSearchEdit->setPlaceholderText(LTranslater::getTranstext(479));
    auto* boxLayout = new QHBoxLayout(m_pSearchEdit);
    boxLayout->setContentsMargins(5, 0, 1, 0);
    boxLayout->addWidget(m_pSearchIcon, 0, Qt::AlignLeft);

    m_pExportButton = new QPushButton(LTranslater::getTranstext(857), this);

    m_refreshTimer.setInterval(m_refreshInterval);
    connect(&m_refreshTimer, &QTimer::timeout, this, &AppPositionsWidget::onRefreshTick);
    m_gridTick.setSingleShot(true);
    // On the tick itself: a coarse timer could end a few ms off it.
    m_gridTick.setTimerType(Qt::PreciseTimer);
    connect(&m_gridTick, &QTimer::timeout, this, &AppPositionsWidget::onRefreshTimeout);
    m_queryGap.setSingleShot(true);
    m_queryGap.setInterval(1000);
    connect(&m_queryGap, &QTimer::timeout, this, &AppPositionsWidget::onQueryGapOver);
    m_queryLimit.setSingleShot(true);
    m_queryLimit.setInterval(10000);
    connect(&m_queryLimit, &QTimer::timeout, this, &AppPositionsWidget::onQueryAnswered);

    connect(m_pSearchEdit, &QLineEdit::textChanged, this, &AppPositionsWidget::onSearchTextChanged);
    connect(m_pExportButton, &QPushButton::clicked, this, &AppPositionsWidget::slotBtnOutExeclClicked);
    connect(this, &AppPositionsWidget::sigOutExeclOver, this, &AppPositionsWidget::slotOutExeclOver,
            Qt::QueuedConnection);
    connect(this, &AppPositionsWidget::sigOutExeclFailed, this, &AppPositionsWidget::slotOutExeclFailed,
            Qt::QueuedConnection);

    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    connect(channel, &OMSTradeChannel::sigRespPositionList, this, &AppPositionsWidget::slotRespTradePosition,
            Qt::QueuedConnection);
    connect(this, &AppPositionsWidget::sigSendResqAsset, channel, [channel] { channel->reqAssets(); });
    // Funds answers follow every order event; the positions are asked again only when one of
    // those events can have moved them (a fill, a sell order) or the funds were asked outright.
    connect(channel, &OMSTradeChannel::sigAssetsUpdated, this, [this, channel] {
        if (channel->takePositionsMoved() && !m_accountDropped) reqTableData();
    });

    // A signal under way on a quote thread may still call a handler after its connection
    // ended: the handlers hold the gate, and the destructor closes it first.
    StockDataCenter* centre = StockDataCenter::getInstance();
    const std::shared_ptr<HandlerGate> gate = m_gate;
    m_centreConnections.emplace_back(
        centre->sigPositionSmallList.connect([this, gate](std::vector<Market::QuoteDef::NewSmallBasic>& rows) {
            GatePass pass(*gate);
            if (pass) recePushPositionData(rows);
        }));
    m_centreConnections.emplace_back(centre->sigResubscribed.connect([this, gate] {
        GatePass pass(*gate);
        if (pass) onQuoteResubscribed();
    }));

    m_pExportButton->setObjectName(QStringLiteral("sellButton"));
    m_pExportButton->setStyleSheet(style);
}

AppPositionsWidget::~AppPositionsWidget()
{
    m_gate->close();
    m_centreConnections.clear();
    {
        std::lock_guard<std::mutex> lock(m_exportGuard->mutex);
        m_exportGuard->page = nullptr;
    }
    saveWidths();
    m_subscriptionPool.waitForDone();
}

QString AppPositionsWidget::iniPath() const
{
    return SettingSingleton::getInstance()->getCurrentUserIni();
}

void AppPositionsWidget::setSubscriber(Subscriber subscriber)
{
    m_subscriptionPool.waitForDone();
    m_subscriber = std::move(subscriber);
}

void AppPositionsWidget::setTickIntervals(int pushMs, int pollMs)
{
    m_pushInterval = pushMs;
    m_pollInterval = pollMs;
    m_refreshInterval = m_pushInterval;
    m_refreshTimer.setInterval(m_refreshInterval);
}

void AppPositionsWidget::waitSubscriptions()
{
    m_subscriptionPool.waitForDone();
}

int AppPositionsWidget::tableColumnOf(int key) const
{
    return m_pHeaderOrder->getLogicalColumn(key);
}

QList<TradePositionNodeData> AppPositionsWidget::positionsCopy()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_positions;
}

void AppPositionsWidget::setUpHeader()
{
    m_titles.clear();
    // The available column is headed "sellable" (559): the assets panel's text 426 reads "cash".
    for (int n : {371, 372, 506, 559, 507, 508, 706, 509, 424, 510}) m_titles << LTranslater::getTranstext(n);
    m_titles << QString();
    m_pTable->setColumnCount(kPosColumns);
    QSettings ini(iniPath(), QSettings::IniFormat);
    const QString orderKey = QStringLiteral("HeaderOrder/%1").arg(QLatin1String(kPosTableKey));
    const QString order = ini.contains(orderKey) ? ini.value(orderKey).toString() : QString();
    m_pTable->setHeader(m_pHeaderOrder->getOrderHeader(m_titles, order));
    for (int key = 0; key < kPosColumns - 1; ++key)
        m_pTable->setColumnHeaderAlignment(tableColumnOf(key), key < 2 ? kPosLeft : kPosRight);

    const QString widthKey = QStringLiteral("HeaderWidth/%1").arg(QLatin1String(kPosTableKey));
    const QString widths = ini.value(widthKey).toString();
    const QStringList parts = widths.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!widths.isEmpty() && parts.size() == m_pTable->columnCount()) {
        for (int key = 0; key < kPosColumns - 1; ++key) m_pTable->setColumnWidth(tableColumnOf(key), parts[key].toInt());
    } else {
        const int defaults[] = {100, 250, 150, 160, 150, 150, 150, 150, 150};
        for (int key = 0; key < 9; ++key) m_pTable->setColumnWidth(tableColumnOf(key), defaults[key]);
    }
    BlankColumnFill::install(m_pTable, tableColumnOf(kPosColumns - 1));
}

void AppPositionsWidget::saveWidths()
{
    QString text;
    for (int key = 0; key < m_pTable->columnCount(); ++key) {
        const int w = m_pTable->columnWidth(tableColumnOf(key));
        text += QString::number(w > 0 ? w : 100) + QLatin1Char('/');
    }
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("HeaderWidth/%1").arg(QLatin1String(kPosTableKey)), text);
}

void AppPositionsWidget::clearSelectState()
{
    m_pTable->clearSelection();
    m_selectedStock.code.clear();
    m_selectedStock.exchange = -1;
}

void AppPositionsWidget::clearTableData()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_positions.clear();
        m_positionIndex.clear();
        m_quoteKeys.clear();
    }
    // Whatever the list's size: a subscription made for an earlier, smaller list must not outlive it.
    endSubscription();
    // A query asked for the account that left is not sent for the next one.
    m_queryWanted = false;
    m_queryInFlight = false;
    m_queryGap.stop();
    m_queryLimit.stop();
}

// Every funds answer asks for the positions (after each order push, several a second): one
// query in flight and at most one per gap, the requests meanwhile merged into one.
void AppPositionsWidget::reqTableData()
{
    if (m_queryInFlight || m_queryGap.isActive()) {
        m_queryWanted = true;
        return;
    }
    sendQuery();
}

void AppPositionsWidget::sendQuery()
{
    m_queryWanted = false;
    m_queryInFlight = true;
    ++m_queriesSent;
    m_queryGap.start();
    m_queryLimit.start();
    if (m_query) m_query();
}

void AppPositionsWidget::onQueryGapOver()
{
    if (m_queryWanted && !m_queryInFlight) sendQuery();
}

// The answer came (any list answer: the channel's list is the newest there is), or its time
// limit ran out.
void AppPositionsWidget::onQueryAnswered()
{
    m_queryInFlight = false;
    m_queryLimit.stop();
    if (m_queryWanted && !m_queryGap.isActive()) sendQuery();
}

void AppPositionsWidget::setQueryIntervals(int gapMs, int answerLimitMs)
{
    m_queryGap.setInterval(gapMs);
    m_queryLimit.setInterval(answerLimitMs);
}

void AppPositionsWidget::setTradeLogin(bool on)
{
    m_bTradeLogin = on;
    m_accountDropped = !on;
    if (on) {
        m_refreshTimer.start();
    } else {
        m_refreshTimer.stop();
        m_gridTick.stop();
    }
}

void AppPositionsWidget::clearData()
{
    if (m_pTable->rowCount() > 0) m_pTable->clearRow();
    m_rowIndex.clear();
}

void AppPositionsWidget::refreshData()
{
    if (!m_bTradeLogin) return;
    refreshTable();
    m_pTable->setCurrentItem(nullptr);
    m_pTable->setFocus(Qt::OtherFocusReason);
}

void AppPositionsWidget::reSetSize()
{
    m_font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    m_pSearchEdit->setStyleSheet(QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize()));
    m_pTable->ReSetSize();
    if (m_bTradeLogin) refreshData();
}

void AppPositionsWidget::slotRespTradePosition(const QV::RspInfoField& info)
{
    // Locked (or logged out), the page shows no account: an answer of the session still open
    // fills nothing, and the unlock asks again.
    if (info.ErrorID != 0 || m_accountDropped) {
        onQueryAnswered();
        return;
    }
    const QList<TradePositionNodeData> source = m_source ? m_source() : QList<TradePositionNodeData>();
    std::vector<Market::Quote::InstrumentKey> keys;
    int size = 0;
    V::Totals totals;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_positions.clear();
        m_positionIndex.clear();
        m_quoteKeys.clear();
        QHash<QString, double> pushed;
        for (TradePositionNodeData p : source) {
            if (p.volumeInt == 0 && !m_bShowClear) continue;
            posNeaten(p);
            p.secondFlag = true;
            const QString key = V::positionKey(p.code, p.exchange);
            // The answer's price is older than one pushed meanwhile: the pushed one stays.
            const auto last = m_pushedPrices.constFind(key);
            if (last != m_pushedPrices.constEnd()) {
                p.lastPrice = last.value();
                pushed.insert(key, last.value());
            }
            m_positionIndex.insert(key, m_positions.size());
            m_positions.append(p);
            int e = p.exchange;
            if (e == 9) {
                const StockSearch us = StockSearchCache::getInstance()->usGet(p.code);
                if (us.kind != StockSearch::KindNone) e = us.exchange;
            }
            m_quoteKeys.insert(V::positionKey(p.code, e), key);
            keys.push_back(Utility::convertKey(p.code, e));
        }
        m_pushedPrices.swap(pushed); // of positions still listed only
        // The rows show the list valued at the prices it has now, not the answer's own figures.
        totals = V::revalue(m_positions);
        size = m_positions.size();
    }
    refreshTable();
    chooseRefreshMode(keys);
    // The assets panel gets the totals of the list on screen at once, not with the next price.
    emit sigSendPosiTotalAsset(totals.hk, totals.us, totals.cn, totals.conversion, totals.todaypp, totals.posip,
                               totals.hkt, totals.ust, totals.cnt);
    static QV::Base::Common::detail::LogBudget answers(2);
    long long answersLeftOut = 0;
    if (fewAMinute(answers, answersLeftOut))
        QV::Base::Common::Log::info("", "tables/AppPositionsWidget.cpp", Q_FUNC_INFO, __LINE__,
                                    QV::Base::Common::detail::withLeftOut(
                                        QV::Base::Common::Log::format("AppPositionsWidget get PositionList size = %d", size),
                                        answersLeftOut));
    onQueryAnswered();
}

void AppPositionsWidget::chooseRefreshMode(const std::vector<Market::Quote::InstrumentKey>& keys)
{
    m_polling = keys.size() > static_cast<std::size_t>(kPosSubscribeLimit);
    m_refreshInterval = m_polling ? m_pollInterval : m_pushInterval;
    if (m_refreshTimer.interval() != m_refreshInterval) {
        const bool running = m_refreshTimer.isActive();
        m_refreshTimer.stop();
        m_refreshTimer.setInterval(m_refreshInterval);
        if (running) m_refreshTimer.start();
    }
    if (keys.size() > static_cast<std::size_t>(kPosSubscribeLimit)) {
        // Too many to push: a subscription left from a smaller list ends here.
        endSubscription();
        return;
    }
    if (keys.empty()) return;
    // Each answer lists the positions again: the centre is asked again only for another set,
    // or after the quote link came back.
    std::vector<Market::Quote::InstrumentKey> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    const bool again = m_resubscribeWanted.exchange(false);
    if (m_subscribed && !again && sorted == m_subscribedKeys) return;
    m_subscribedKeys.swap(sorted);
    m_subscribed = true;
    auto subscribe = m_subscriber.subscribe;
    QtConcurrent::run(&m_subscriptionPool, [subscribe, keys] {
        if (subscribe) subscribe(keys);
    });
}

void AppPositionsWidget::endSubscription()
{
    {
        // Without pushes the list answers bring the prices.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pushedPrices.clear();
    }
    if (!m_subscribed) return;
    m_subscribed = false;
    m_subscribedKeys.clear();
    auto unsubscribe = m_subscriber.unsubscribe;
    // The same one-thread pool as the subscriptions, so an end never overtakes a start.
    QtConcurrent::run(&m_subscriptionPool, [unsubscribe] {
        if (unsubscribe) unsubscribe();
    });
}

void AppPositionsWidget::refreshTable()
{
    if (isHidden()) return;
    bool empty;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        empty = m_positions.isEmpty();
    }
    if (empty) {
        clearData();
        return;
    }
    searchFilter(m_pSearchEdit->text());
    sortAndFill();
}

int AppPositionsWidget::searchFilter(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString wanted = text.trimmed().toUpper();
    if (text.isEmpty()) {
        for (TradePositionNodeData& p : m_positions) p.secondFlag = true;
        return m_positions.size();
    }
    int found = 0;
    for (TradePositionNodeData& p : m_positions) {
        p.secondFlag = p.code.contains(wanted) || p.name.contains(wanted);
        if (p.secondFlag) ++found;
    }
    return found;
}

void AppPositionsWidget::onSearchTextChanged(const QString& text)
{
    if (m_pSearchEdit->text().isEmpty()) m_pSearchEdit->setPlaceholderText(LTranslater::getTranstext(479));
    clearData();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_positions.isEmpty()) return;
    }
    if (searchFilter(text) > 0) sortAndFill();
}

void AppPositionsWidget::sortAndFill()
{
    const int key = m_pHeaderOrder->getLogicalByVisual(m_pTable->getSortCoulunm());
    const Qt::SortOrder order = m_pTable->sortIndicatorOrder();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_positions.isEmpty()) return;
        if (key != -1) {
            if (order == Qt::AscendingOrder)
                std::stable_sort(m_positions.begin(), m_positions.end(),
                                 [key](const TradePositionNodeData& a, const TradePositionNodeData& b) {
                                     return posLessBy(key, a, b);
                                 });
            else
                std::stable_sort(m_positions.begin(), m_positions.end(),
                                 [key](const TradePositionNodeData& a, const TradePositionNodeData& b) {
                                     return posLessBy(key, b, a);
                                 });
        }
        m_positionIndex.clear();
        for (int i = 0; i < m_positions.size(); ++i)
            m_positionIndex.insert(V::positionKey(m_positions[i].code, m_positions[i].exchange), i);
    }
    fill();
}

// The rows on screen are those of the list, in its order: the position keys of the shown ones.
bool AppPositionsWidget::showsRowsOf(const QList<TradePositionNodeData>& list) const
{
    int row = 0;
    for (const TradePositionNodeData& p : list) {
        if (!p.secondFlag) continue;
        const auto it = m_rowIndex.constFind(V::positionKey(p.code, p.exchange));
        if (it == m_rowIndex.constEnd() || it.value() != row) return false;
        ++row;
    }
    return row == m_rowIndex.size() && row == m_pTable->rowCount();
}

void AppPositionsWidget::fill()
{
    const QList<TradePositionNodeData> list = positionsCopy();
    // An answer after each order report mostly lists the same positions: their rows take the new
    // figures where they are, keeping their cell widgets, instead of being made anew.
    if (!list.isEmpty() && showsRowsOf(list)) {
        m_bAllRatesKnown = V::allRatesKnown(list);
        int row = 0;
        for (const TradePositionNodeData& p : list)
            if (p.secondFlag) writeRow(row++, p);
        addVisibleCellWidgets();
        return;
    }
    clearData();
    if (list.isEmpty()) return;
    m_bAllRatesKnown = V::allRatesKnown(list);
    // The rows are made at once and the table lays itself out once, not once per row.
    const bool updates = m_pTable->updatesEnabled();
    m_pTable->setUpdatesEnabled(false);
    int row = m_pTable->rowCount();
    const int shown = static_cast<int>(std::count_if(list.begin(), list.end(),
                                                     [](const TradePositionNodeData& p) { return p.secondFlag; }));
    m_pTable->setRowCount(row + shown);
    for (const TradePositionNodeData& p : list) {
        if (!p.secondFlag) continue;
        writeRow(row++, p);
    }
    m_pTable->myUpdateGeometry();
    addVisibleCellWidgets();
    if (updates) m_pTable->setUpdatesEnabled(true);
}

// A cell's text and raw value, set on the item it has (a changed one only: each change
// repaints) or on a new one.
void AppPositionsWidget::setCell(int row, int key, const QString& text, const QVariant& raw, Qt::Alignment align)
{
    const int column = tableColumnOf(key);
    QTableWidgetItem* item = m_pTable->item(row, column);
    if (!item) {
        item = posItem(text, m_font, align);
        if (raw.isValid()) item->setData(kPosRawRole, raw);
        m_pTable->setItem(row, column, item);
        return;
    }
    if (item->text() != text) item->setText(text);
    if (raw.isValid() && item->data(kPosRawRole) != raw) item->setData(kPosRawRole, raw);
}

void AppPositionsWidget::writeRow(int row, const TradePositionNodeData& p)
{
    m_rowIndex.insert(V::positionKey(p.code, p.exchange), row);
    QTableWidgetItem* code = m_pTable->item(row, tableColumnOf(0));
    if (!code) {
        code = new QTableWidgetItem;
        code->setFont(m_font);
        m_pTable->setItem(row, tableColumnOf(0), code);
    }
    const QString codeText = V::codeText(p.code, p.exchange, p.securityKind);
    if (code->text() != codeText) code->setText(codeText);
    code->setData(Qt::UserRole, QVariant::fromValue(p));
    if (code->data(Qt::UserRole + 1).toString() != p.code) code->setData(Qt::UserRole + 1, p.code);
    setCell(row, 1, p.name, QVariant(), kPosLeft);
    setCell(row, 2, V::quantityText(p), p.volume, kPosRight);
    setCell(row, 3, V::availableText(p), p.sellable, kPosRight);
    // The profit figures are drawn by the cell widgets; their items hold the raw values to sort by.
    setCell(row, 4, QString(), p.profit, Qt::Alignment());
    setCell(row, 5, QString(), QVariant(), Qt::Alignment());
    setCell(row, 6, V::costText(p), p.costPrice, kPosRight);
    writeLiveCells(row, p);
}

// The cells that follow the price: the profit widgets (where the row has them), the price,
// the value and the weight.
void AppPositionsWidget::writeLiveCells(int row, const TradePositionNodeData& p)
{
    if (auto* w = qobject_cast<PositionInfoWidget*>(m_pTable->cellWidget(row, tableColumnOf(4)))) {
        w->setValueColor(p.profit);
        w->setText(V::profitText(p.profit, true));
    }
    if (auto* w = qobject_cast<PositionInfoWidget*>(m_pTable->cellWidget(row, tableColumnOf(5)))) {
        w->setValueColor(p.profitRatio);
        w->setText(V::ratioText(p.profitRatio));
    }
    setCell(row, 7, V::lastPriceText(p), p.lastPrice, kPosRight);
    setCell(row, 8, V::marketValueText(p), p.marketValue, kPosRight);
    setCell(row, 9, V::weightText(p, m_bAllRatesKnown), QVariant(), kPosRight);
}

// The profit cells are widgets, dear to make and to style: only the rows in view get theirs,
// the others when they scroll into view, with the values the page holds then.
void AppPositionsWidget::addVisibleCellWidgets()
{
    const int rows = m_pTable->rowCount();
    if (rows <= 0) return;
    int top = m_pTable->rowAt(0);
    int bottom = m_pTable->rowAt(m_pTable->viewport()->height() - 1);
    if (top < 0) top = 0;
    if (bottom < 0 || bottom >= rows) bottom = rows - 1;
    const int profitColumn = tableColumnOf(4);
    const int ratioColumn = tableColumnOf(5);
    QWidget* parent = m_pTable->viewport(); // made there, so the table need not move them over
    for (int row = top; row <= bottom; ++row) {
        if (m_pTable->cellWidget(row, profitColumn)) continue;
        QTableWidgetItem* codeItem = m_pTable->item(row, tableColumnOf(0));
        if (!codeItem) continue;
        TradePositionNodeData p = codeItem->data(Qt::UserRole).value<TradePositionNodeData>();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_positionIndex.constFind(V::positionKey(p.code, p.exchange));
            if (it != m_positionIndex.constEnd() && it.value() >= 0 && it.value() < m_positions.size())
                p = m_positions[it.value()];
        }
        auto* profitCell = new PositionInfoWidget(parent);
        profitCell->setValueColor(p.profit);
        profitCell->setText(V::profitText(p.profit, true));
        m_pTable->setCellWidget(row, profitColumn, profitCell);
        auto* ratioCell = new PositionInfoWidget(parent);
        ratioCell->setValueColor(p.profitRatio);
        ratioCell->setText(V::ratioText(p.profitRatio));
        m_pTable->setCellWidget(row, ratioColumn, ratioCell);
    }
}

void AppPositionsWidget::recePushPositionData(std::vector<Market::QuoteDef::NewSmallBasic>& rows)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_positions.isEmpty()) return;
    QString changes;
    // Prices are pushed many times a second: the changes of a few pushes a minute are logged.
    static QV::Base::Common::detail::LogBudget budget(2);
    long long leftOut = 0;
    const bool logging = fewAMinute(budget, leftOut);
    for (const Market::QuoteDef::NewSmallBasic& row : rows) {
        if (!std::isfinite(row.last)) continue;
        const QString code = QString::fromLatin1(row.key.code, static_cast<int>(strnlen(row.key.code, sizeof(row.key.code))));
        const QString pushedKey = V::positionKey(code, row.key.exchange);
        // A US stock is listed under the order system's exchange and pushed under its own.
        const QString key = m_quoteKeys.value(pushedKey, pushedKey);
        const auto it = m_positionIndex.constFind(key);
        if (it == m_positionIndex.constEnd() || it.value() < 0 || it.value() >= m_positions.size()) continue;
        TradePositionNodeData& p = m_positions[it.value()];
        m_pushedPrices.insert(key, row.last);
        if (row.last == p.lastPrice) continue;
        if (logging)
            changes += QStringLiteral("%1_%2_%3/").arg(key, QString::number(p.lastPrice, 'f', 4),
                                                       QString::number(row.last, 'f', 4));
        p.lastPrice = row.last;
        m_bPriceChanged.store(true);
    }
    if (!changes.isEmpty())
        QV::Base::Common::Log::info("", "tables/AppPositionsWidget.cpp", Q_FUNC_INFO, __LINE__,
                                    QV::Base::Common::detail::withLeftOut(
                                        QV::Base::Common::Log::format("AppPositionsWidget::recePushPositionData totalList = %s",
                                                                      changes.toUtf8().constData()),
                                        leftOut));
}

void AppPositionsWidget::onQuoteResubscribed()
{
    if (!m_bTradeLogin) return;
    m_resubscribeWanted = true;
    QV::RspInfoField info{};
    emit OMSTradeChannel::getInstance()->sigRespPositionList(info);
}

void AppPositionsWidget::onRefreshTick()
{
    if (m_polling) {
        onRefreshTimeout();
        return;
    }
    // A row's pushed price shows in the tick the watch list and the ticket show it, not on a
    // phase of this timer's own (up to a tick apart: two prices of one stock on one screen).
    if (!m_gridTick.isActive()) m_gridTick.start(HandOverTick::untilNextTick(HandOverTick::nowMs(), m_refreshInterval));
}

void AppPositionsWidget::onRefreshTimeout()
{
    if (m_polling) {
        emit sigSendResqAsset();
        return;
    }
    takeSnapshotPrices();
    // Taken before valuing: a price landing meanwhile sets the flag again for the next tick.
    if (!m_bPriceChanged.exchange(false)) return;
    V::Totals totals;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        totals = V::revalue(m_positions);
    }
    if (!isHidden()) updateLiveCells();
    emit sigSendPosiTotalAsset(totals.hk, totals.us, totals.cn, totals.conversion, totals.todaypp, totals.posip,
                               totals.hkt, totals.ust, totals.cnt);
}

// The position list pushes carry no mainland rows; their prices come from the snapshots the
// centre keeps of them, subscribed with the list.
void AppPositionsWidget::takeSnapshotPrices()
{
    if (!m_subscribed || !m_snapshotPrice) return;
    struct Wanted {
        QString key;
        QString code;
        int exchange;
    };
    std::vector<Wanted> wanted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const TradePositionNodeData& p : m_positions)
            if (V::marketOf(p.exchange) == V::Market::CN)
                wanted.push_back({V::positionKey(p.code, p.exchange), p.code, p.exchange});
    }
    if (wanted.empty()) return;
    std::vector<double> prices;
    prices.reserve(wanted.size());
    for (const Wanted& w : wanted) prices.push_back(m_snapshotPrice(w.code, w.exchange)); // outside our lock
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const double price = prices[i];
        if (!std::isfinite(price) || !(price > 0)) continue;
        const auto it = m_positionIndex.constFind(wanted[i].key);
        if (it == m_positionIndex.constEnd() || it.value() < 0 || it.value() >= m_positions.size()) continue;
        TradePositionNodeData& p = m_positions[it.value()];
        m_pushedPrices.insert(wanted[i].key, price);
        if (p.lastPrice == price) continue;
        p.lastPrice = price;
        m_bPriceChanged.store(true);
    }
}

void AppPositionsWidget::updateLiveCells()
{
    if (m_pTable->rowCount() == 0) return;
    const QList<TradePositionNodeData> list = positionsCopy();
    for (const TradePositionNodeData& p : list) {
        const auto it = m_rowIndex.constFind(V::positionKey(p.code, p.exchange));
        if (it == m_rowIndex.constEnd()) continue;
        writeLiveCells(it.value(), p);
    }
}

void AppPositionsWidget::onRowClicked(QTableWidgetItem* item)
{
    if (!item) return;
    const int row = item->row();
    if (row < 0 || row >= m_pTable->rowCount()) return;
    QTableWidgetItem* codeItem = m_pTable->item(row, tableColumnOf(0));
    if (!codeItem) return;
    const TradePositionNodeData p = codeItem->data(Qt::UserRole).value<TradePositionNodeData>();
    if (p.code == m_selectedStock.code && p.exchange == m_selectedStock.exchange) return;
    int exchange = p.exchange;
    if (exchange == 9) {
        const StockSearch us = StockSearchCache::getInstance()->usGet(p.code);
        if (us.kind != StockSearch::KindNone) exchange = us.exchange;
    }
    m_selectedStock.exchange = exchange;
    m_selectedStock.code = p.code;
    m_selectedStock.name = p.name;
    QTableWidgetItem* avail = m_pTable->item(row, tableColumnOf(3));
    QTableWidgetItem* cost = m_pTable->item(row, tableColumnOf(6));
    m_selectedStock.tradingUnit = avail ? avail->data(kPosRawRole).toInt() : 0;
    m_selectedStock.lastPrice = cost ? cost->data(kPosRawRole).toDouble() : 0.0;
    m_selectedStock.kind = StockSearch::KindFunction;
    m_selectedStock.target = 0;
    m_selectedStock.command = 4;
    emit sigPositionDoubleClick(m_selectedStock);
}

bool AppPositionsWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pSearchEdit) {
        if (event->type() == QEvent::FocusIn)
            m_pSearchEdit->setPlaceholderText(QString());
        else if (event->type() == QEvent::FocusOut)
            m_pSearchEdit->setPlaceholderText(LTranslater::getTranstext(479));
    }
    return QObject::eventFilter(watched, event);
}

void AppPositionsWidget::resizeEvent(QResizeEvent* event)
{
    AppTableBaseWidget::resizeEvent(event);
    const double r = ScreensDpi::getInstance().getRealRate();
    m_pSearchEdit->setGeometry(8, 8, static_cast<int>(140 * r), static_cast<int>(24 * r));
    const int h = m_pSearchEdit->height();
    m_pExportButton->setGeometry(width() - 88, 8, 80, h);
    m_pTable->setGeometry(1, h + 16, width() - 2, height() - (h + 16));
    addVisibleCellWidgets(); // a taller table shows more rows
}

QString AppPositionsWidget::getSaveDirectory()
{
    return m_chooseDirectory ? m_chooseDirectory() : QString();
}

void AppPositionsWidget::showMessage(int textNumber)
{
    if (m_showMessage) m_showMessage(LTranslater::getTranstext(394), LTranslater::getTranstext(textNumber));
}

void AppPositionsWidget::slotBtnOutExeclClicked(bool)
{
    QList<TradePositionNodeData> rows;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        rows = m_positions;
    }
    // Prices pushed since the last tick are in the rows but not yet in their values: the file
    // values every row at the price it writes.
    V::revalue(rows);
    if (rows.isEmpty()) {
        showMessage(1044);
        return;
    }
    const QString directory = getSaveDirectory();
    if (directory.isEmpty()) return;
    const QStringList titles = m_titles;
    const bool ratesKnown = V::allRatesKnown(rows);
    std::shared_ptr<ExportGuard> guard = m_exportGuard;
    QtConcurrent::run(QThreadPool::globalInstance(), [guard, titles, rows, directory, ratesKnown] {
        ExportWorkbook book;
        bool ok = book.begin(directory);
        if (ok) {
            for (int i = 0; i < titles.size(); ++i) book.text(0, i, titles[i]);
            int r = 1;
            for (const TradePositionNodeData& p : rows) {
                book.text(r, 0, V::codeText(p.code, p.exchange, p.securityKind));
                book.text(r, 1, p.name);
                book.text(r, 2, V::quantityText(p));
                book.text(r, 3, V::availableText(p));
                book.text(r, 4, V::profitText(p.profit, false));
                book.text(r, 5, V::ratioText(p.profitRatio));
                book.text(r, 6, V::costText(p));
                book.text(r, 7, V::lastPriceText(p));
                book.text(r, 8, V::marketValueText(p));
                book.text(r, 9, V::weightText(p, ratesKnown));
                ++r;
            }
            ok = !book.commit(ExportWorkbook::timeStem(), QStringLiteral("_position.xlsx")).isEmpty();
        }
        guard->report(ok);
    });
}

void AppPositionsWidget::slotOutExeclOver()
{
    showMessage(866);
}

void AppPositionsWidget::slotOutExeclFailed()
{
    showMessage(9120);
}
