// The centre's push handlers: decoded quote-server pushes and the broker bridge's ticks go
// into the instrument models and out through the centre's signals, on the pushing thread.
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikBLL/BrokerQuote.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/communication/client.h>
#include <SarvikBLL/communication/request_handler.h>

#include <QV/Base/Common/LogMacros.h>

#include <algorithm>
#include <cstring>

namespace {

const char* const kPushLogger = "";
constexpr int kTradeModel = 10;
constexpr int kBrokerBook = 11;

QString pushCode(const Market::Quote::InstrumentKey& key)
{
    return QString::fromUtf8(key.code, static_cast<int>(strnlen(key.code, sizeof key.code)));
}

void imageOf(const StockInformation& m, const boost::shared_ptr<TickInner>& snap, ExtQuote& out)
{
    out.info = m.getInstrumentInfo();
    out.tick = *snap;
}

// A pushed count is believed only as far as it can be: never below 0.
int rowsOf(std::int32_t count)
{
    return count > 0 ? count : 0;
}

template <typename Tick>
void clampLevels(Tick& t)
{
    t.bidLevelCount = std::min(std::max(t.bidLevelCount, 0), 10);
    t.askLevelCount = std::min(std::max(t.askLevelCount, 0), 10);
}

} // namespace

// --- Binding ----------------------------------------------------------------------------------

void StockDataCenter::connectSlot()
{
    auto client = CommunicationManager::getInstance().getClient();
    if (!client) return;
    NetApi::NetClient::request_handler* h = client->getRequestHandler();
    std::lock_guard<std::mutex> lock(m_slotMutex);
    m_pushSlots.clear();
    // Every slot passes the gate, so none runs into a centre that is going.
    auto bind = [this](auto& signal, auto handler) {
        m_pushSlots.emplace_back(signal.connect([this, handler, gate = m_gate](auto arg) {
            std::shared_lock<std::shared_mutex> pass(gate->mutex);
            if (gate->open) (this->*handler)(arg);
        }));
    };
    bind(h->sigSnapshotL1, &StockDataCenter::tcpSubSnapshotL1);
    bind(h->sigSnapshotL2, &StockDataCenter::tcpSubSnapshotL2);
    bind(h->sigOptionSnapshotList, &StockDataCenter::tcpOptionSnapshotList);
    bind(h->sigSimpleOptionList, &StockDataCenter::tcpSmipleOptionSnapshotList);
    bind(h->sigPositionList, &StockDataCenter::tcpPositionsList);
    bind(h->sigSortedSnapshotList, &StockDataCenter::tcpGetSortColumn);
    bind(h->sigTransaction, &StockDataCenter::tcpPushTransaction);
    bind(h->sigTimerTransaction, &StockDataCenter::tcpPushTimerTransaction);
    bind(h->sigTimeShare, &StockDataCenter::tcpPushTimer);
    bind(h->sigQuote10L2, &StockDataCenter::tcpSubQuote10L2);
    bind(h->sigQuote10L1, &StockDataCenter::tcpSubQuote10L1);
    bind(h->sigKLine, &StockDataCenter::tcpPushKLine);
    bind(h->sigServerOperation, &StockDataCenter::tcpServerToPCOperation);
    bind(h->sigCloseQuotation, &StockDataCenter::tcpCloseQuotation);
    bind(h->sigComponentList, &StockDataCenter::tcpPushIndexMent);
}

void StockDataCenter::disConnectSlot()
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    m_pushSlots.clear();
}

// --- Snapshots and books ------------------------------------------------------------------------

// A snapshot that moved today's bars of a chart is announced as a K-line change of the newest
// bar, so the chart redraws with the header.
void StockDataCenter::quoteIntoTodayBars(StockInformation& m, const Key& key)
{
    if (!m.quoteIntoTodayBars()) return;
    Key k = key;
    todayKLineReady(k, 1);
}

bool StockDataCenter::tradeFilter(const Key& key)
{
    if (m_currentModel != kTradeModel) return false;
    BrokerQuote& broker = CommunicationManager::getInstance().brokerQuote();
    if (!broker.isLogined()) return true;
    std::shared_lock<std::shared_mutex> lock(m_subscriptionLock);
    return m_brokerSubMap.value(pushCode(key), 0) != kBrokerBook;
}

void StockDataCenter::tcpSubSnapshotL1(Market::QuoteDef::L1TickEx* tick)
{
    if (!tick) return;
    QWriteLocker sortState(&m_sortStateLock);
    const auto m = getStock(tick->key);
    if (!m) return;
    m->updateSnapShotL1(tick);
    quoteIntoTodayBars(*m, tick->key);
    ExtQuote q;
    imageOf(*m, m->getQuoteSnap(), q);
    if (m_currentModel != kTradeModel) sigSnapshot(q);
    else if (tradeFilter(tick->key)) sigTradeSnapshot(q);
}

void StockDataCenter::tcpSubSnapshotL2(Market::QuoteDef::L2TickEx* tick)
{
    if (!tick) return;
    const auto m = getStock(tick->key);
    if (!m) return;
    clampLevels(*tick);
    m->updateSnapShotL2(tick);
    quoteIntoTodayBars(*m, tick->key);
    ExtQuote q;
    imageOf(*m, m->getQuoteSnap(), q);
    if (m_currentModel != kTradeModel) sigSnapshot(q);
    else if (tradeFilter(tick->key)) sigTradeSnapshot(q);
}

void StockDataCenter::tcpSubQuote10L1(Market::QuoteDef::L1TickEx* tick)
{
    if (!tick) return;
    const auto m = getStock(tick->key);
    if (!m) return;
    m->updateQuote10L1(tick);
    ExtQuote q;
    imageOf(*m, m->getTickQuoteSnap(), q);
    if (m_currentModel != kTradeModel) sigQuote10(q);
    else if (tradeFilter(tick->key)) sigTradeQuote10(q);
}

void StockDataCenter::tcpSubQuote10L2(Market::QuoteDef::L2TickEx* tick)
{
    if (!tick) return;
    const auto m = getStock(tick->key);
    if (!m) return;
    clampLevels(*tick);
    m->updateQuote10L2(tick);
    ExtQuote q;
    imageOf(*m, m->getTickQuoteSnap(), q);
    if (m_currentModel != kTradeModel) sigQuote10(q);
    else if (tradeFilter(tick->key)) sigTradeQuote10(q);
}

// --- Lists --------------------------------------------------------------------------------------

void StockDataCenter::tcpOptionSnapshotList(Market::QuoteDef::RespGetSnapshotList* list)
{
    std::vector<ExtQuote> rows;
    disposeRespGetSnapshotList(list, rows);
    sigOptionSnapList(rows);
}

void StockDataCenter::tcpGetSortColumn(Market::QuoteDef::RespGetSnapshotList* list)
{
    std::vector<ExtQuote> rows;
    disposeRespGetSnapshotList(list, rows);
    const int model = m_currentModel;
    if (model == 2) sigModel2SnapList(rows);
    else if (model == 3) sigModel3SnapList(rows);
}

std::vector<Market::QuoteDef::NewSmallBasic> StockDataCenter::keepHeld(const Market::QuoteDef::RtnSmallBasicList* list)
{
    std::vector<Market::QuoteDef::NewSmallBasic> kept;
    if (!list) return kept;
    const int n = rowsOf(list->count);
    const Market::QuoteDef::NewSmallBasic* rows = list->items();
    std::shared_lock<std::shared_mutex> lock(m_instrumentLock);
    for (int i = 0; i < n; ++i)
        if (m_instruments.count(rows[i].key)) kept.push_back(rows[i]);
    return kept;
}

void StockDataCenter::tcpSmipleOptionSnapshotList(Market::QuoteDef::RtnSmallBasicList* list)
{
    auto kept = keepHeld(list);
    sigOptionSmallList(kept);
}

void StockDataCenter::tcpPositionsList(Market::QuoteDef::RtnSmallBasicList* list)
{
    auto kept = keepHeld(list);
    sigPositionSmallList(kept);
}

void StockDataCenter::tcpPushIndexMent(Market::QuoteDef::RtnSmallBasicList* list)
{
    auto kept = keepHeld(list);
    sigIndexMentList(kept);
}

// --- Series -------------------------------------------------------------------------------------

void StockDataCenter::tcpPushTimer(Market::QuoteDef::RespPCTimer* push)
{
    if (!push) return;
    const auto m = getStock(push->key);
    if (!m) return;
    Key key = push->key;
    if (push->count > 0) m->upDateTimerLine(push);
    sigTimerChanged(key);
}

void StockDataCenter::tcpPushKLine(Market::QuoteDef::RespPCKLine* push)
{
    if (!push) return;
    const auto m = getStock(push->key);
    if (!m) return;
    Key key = push->key;
    const int count = rowsOf(push->count);
    m->updateTodyKLine1(count, push->bars());
    todayKLineReady(key, count);
}

void StockDataCenter::tcpPushTransaction(Market::QuoteDef::RespTransaction* push)
{
    if (!push) return;
    const auto m = getStock(push->key);
    if (!m) return;
    if (push->count > 0) m->tcpPushTransaction(push);
    const Key key = push->key;
    const int mark = push->orderMark;
    QV_LOG_INFO_SPARSE(kPushLogger, 2, "%s %s", "tcpPushTransaction", key.code);
    transactionReady(key, mark);
}

void StockDataCenter::tcpPushTimerTransaction(Market::QuoteDef::RespTimerTransaction* push)
{
    if (!push) return;
    const auto m = getStock(push->key);
    if (!m) return;
    if (push->count > 0) m->tcpPushTimerTransaction(push);
    const Key key = push->key;
    const int mark = push->orderMark;
    QV_LOG_INFO_SPARSE(kPushLogger, 2, "%s %s", "tcpPushTimerTransaction", key.code);
    timerTransactionReady(key, mark);
}

// --- Close notices, previous closes -----------------------------------------------------------

void StockDataCenter::tcpCloseQuotation(Market::QuoteDef::CloseQuote quote)
{
    sigCloseQuote(quote);
}

void StockDataCenter::onCloseQuotation(const Key& key, const char* message)
{
    const auto m = getStock(key);
    if (!m) return;
    const int state = m->getInstrumentInfo().tradeState();
    if (state != 0 && state != 3) return;
    ExtQuote q;
    imageOf(*m, m->getQuoteSnap(), q);
    std::memset(q.tick.timeInfo, 0, sizeof q.tick.timeInfo);
    if (message) std::strncpy(q.tick.timeInfo, message, 39);
    sigSnapshot(q);
}

void StockDataCenter::onCloseQuotation(const Key& key, const QString& message)
{
    onCloseQuotation(key, message.toUtf8().constData());
}

void StockDataCenter::tcpPreClosePriceChanged(Market::QuoteDef::RespPreClosePrice* push)
{
    if (!push) return;
    const auto m = getStock(push->key);
    if (!m) return;
    m->tcpPreClosePriceChanged(push);
    sigPreCloseChanged(push->key);
}

void StockDataCenter::pushLocalSnapShort(const Key& key)
{
    const auto m = getStock(key);
    if (!m) return;
    ExtQuote q;
    imageOf(*m, m->getTickQuoteSnap(), q);
    sigSnapshot(q);
}

void StockDataCenter::sendPowerChange(int level)
{
    sigPowerChange(level);
}

// --- Broker bridge --------------------------------------------------------------------------------

void StockDataCenter::onBrokerQuoteDisconnected()
{
    std::lock_guard<std::mutex> lock(m_brokerSlotMutex);
    m_brokerSlots.clear();
}

void StockDataCenter::onBrokerQuoteConnected()
{
    onBrokerQuoteDisconnected();
    BrokerQuote& broker = CommunicationManager::getInstance().brokerQuote();
    {
        std::lock_guard<std::mutex> lock(m_brokerSlotMutex);
        m_brokerSlots.emplace_back(broker.m_sigQuote10.connect([this, gate = m_gate](Market::QuoteDef::L1TickEx* t) {
            std::shared_lock<std::shared_mutex> pass(gate->mutex);
            if (gate->open) brokerSubQuote10(t);
        }));
        m_brokerSlots.emplace_back(broker.m_sigTick.connect([this, gate = m_gate](Market::QuoteDef::L1TickEx* t) {
            std::shared_lock<std::shared_mutex> pass(gate->mutex);
            if (gate->open) brokerSubTick(t);
        }));
    }
    // The books held on the quote server are asked for again, so the bridge learns them too.
    std::shared_lock<std::shared_mutex> lock(m_subscriptionLock);
    auto it = m_subscriptions.find(SubQuote10);
    if (it == m_subscriptions.end()) return;
    for (const auto& e : it->second) CommunicationManager::getInstance().subQuote10(e.key);
}

void StockDataCenter::brokerSubQuote10(Market::QuoteDef::L1TickEx* tick)
{
    if (!tick) return;
    const auto m = getStock(tick->key);
    if (!m) return;
    m->updateQuote10L1(tick);
    ExtQuote q;
    imageOf(*m, m->getTickQuoteSnap(), q);
    sigTradeQuote10(q);
    std::unique_lock<std::shared_mutex> lock(m_subscriptionLock);
    m_brokerSubMap[pushCode(tick->key)] = kBrokerBook;
}

void StockDataCenter::brokerSubTick(Market::QuoteDef::L1TickEx* tick)
{
    if (!tick) return;
    QWriteLocker sortState(&m_sortStateLock);
    const auto m = getStock(tick->key);
    if (!m) return;
    m->updateSnapShotL1(tick);
    quoteIntoTodayBars(*m, tick->key);
    ExtQuote q;
    imageOf(*m, m->getQuoteSnap(), q);
    sigTradeSnapshot(q);
}
