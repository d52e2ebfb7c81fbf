// The subscription registry: counted single-instrument kinds, one list per list kind, and the
// resubscription after a reconnect.
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikBLL/communication/CommunicationManager.h>

#include <QV/Base/Common/LogMacros.h>

#include <algorithm>
#include <cstring>

namespace {

const char* const kRegistryLogger = "";

bool sameKey(const Market::Quote::InstrumentKey& a, const Market::Quote::InstrumentKey& b)
{
    return a.exchange == b.exchange && std::strncmp(a.code, b.code, sizeof a.code) == 0;
}

QString registryCode(const Market::Quote::InstrumentKey& key)
{
    return QString::fromUtf8(key.code, static_cast<int>(strnlen(key.code, sizeof key.code)));
}

// The quote server's list type of a list kind; 0 for the single kinds.
int listTypeOf(int kind)
{
    switch (kind) {
    case 6: return 2;
    case 7: return 1;
    case 8: return 5;
    case 9: return 6;
    case 10: return 4;
    default: return 0;
    }
}

} // namespace

void StockDataCenter::subMsg(const Key& key, SUBMSGTYPE kind)
{
    CommunicationManager& m = CommunicationManager::getInstance();
    switch (kind) {
    case SubSnapshot: {
        const bool grey = checkAnPanData(registryCode(key), key.exchange);
        QReadLocker lock(&m_relateInfoLock);
        auto own = m_relateByKey.find(key);
        m.subSnapshot(key, own != m_relateByKey.end() ? own->second : m_relateInfo, grey);
        break;
    }
    case SubKLine: m.subKLine(key, Market::QuoteDef::MarketDataLevel1); break;
    case SubTransaction: m.subTransaction(key, 100); break;
    case SubTimeLine: m.subTimer(key, Market::QuoteDef::MarketDataLevel1); break;
    case SubQuote10: m.subQuote10(key); break;
    default: break;
    }
}

void StockDataCenter::unsubMsg(const Key& key, SUBMSGTYPE kind)
{
    CommunicationManager& m = CommunicationManager::getInstance();
    const bool grey = checkAnPanData(registryCode(key), key.exchange);
    switch (kind) {
    case SubSnapshot: {
        QReadLocker lock(&m_relateInfoLock);
        auto own = m_relateByKey.find(key);
        m.unsubSnapshot(key, own != m_relateByKey.end() ? own->second : m_relateInfo, grey);
        break;
    }
    case SubKLine: m.unsubKLine(key, Market::QuoteDef::MarketDataLevel1); break;
    case SubTransaction: m.unsubTransaction(key); break;
    case SubTimeLine: m.unsubTimer(key, Market::QuoteDef::MarketDataLevel1); break;
    case SubQuote10:
        m.unSubQuote10(key);
        // The caller holds m_subscriptionLock for writing.
        m_brokerSubMap.remove(registryCode(key));
        break;
    default: break;
    }
}

void StockDataCenter::updateExistStockMsg(const Key& key, SUBMSGTYPE kind, bool add)
{
    if (kind < SubSnapshot || kind > SubQuote10) return;
    std::unique_lock<std::shared_mutex> lock(m_subscriptionLock);
    auto list = m_subscriptions.find(kind);
    if (add) {
        subMsg(key, kind);
        if (list == m_subscriptions.end()) list = m_subscriptions.emplace(kind, std::vector<Market::Quote::tagSubMsg>()).first;
        for (auto& e : list->second) {
            if (sameKey(e.key, key)) {
                ++e.subscriberCount;
                if (kind == SubQuote10) m_brokerSubMap[registryCode(key)] = 0;
                return;
            }
        }
        Market::Quote::tagSubMsg entry;
        entry.key = key;
        entry.subscriberCount = 1;
        list->second.push_back(entry);
        return;
    }
    if (list == m_subscriptions.end()) return;
    auto& entries = list->second;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!sameKey(it->key, key)) continue;
        if (--it->subscriberCount <= 0) {
            unsubMsg(key, kind);
            entries.erase(it);
        }
        return;
    }
}

void StockDataCenter::updateExistStockListMsg(const std::vector<Key>& keys, SUBMSGTYPE kind, bool add)
{
    const int listType = listTypeOf(kind);
    if (listType == 0) return;
    if (add && keys.empty()) return;
    QMap<QString, int> grey;
    {
        QReadLocker lock(&m_anPanLock);
        grey = m_anPanCodes;
    }
    CommunicationManager& m = CommunicationManager::getInstance();
    std::vector<Market::Quote::tagSubMsg> entries;
    std::vector<Market::Quote::tagSubMsg> dropped;
    if (add) {
        entries.reserve(keys.size());
        for (const Key& k : keys) {
            Market::Quote::tagSubMsg e;
            e.key = k;
            e.subscriberCount = 1;
            entries.push_back(e);
        }
        std::unique_lock<std::shared_mutex> lock(m_subscriptionLock);
        std::vector<Market::Quote::tagSubMsg>& held = m_subscriptions[kind];
        // Keys the new list no longer has are cancelled, or the server keeps pushing them.
        std::vector<Key> sorted(keys);
        std::sort(sorted.begin(), sorted.end());
        for (const auto& e : held)
            if (!std::binary_search(sorted.begin(), sorted.end(), e.key)) dropped.push_back(e);
        held = entries;
    } else {
        std::unique_lock<std::shared_mutex> lock(m_subscriptionLock);
        auto it = m_subscriptions.find(kind);
        if (it != m_subscriptions.end()) dropped.swap(it->second);
    }
    if (!dropped.empty()) m.unsubStockInfoList(dropped, grey, listType);
    if (add) m.subStockInfoList(entries, grey, listType);
}

void StockDataCenter::subQuote10(const Key& key)
{
    quote10Subscribed = true;
    updateExistStockMsg(key, SubQuote10, true);
    // A trace of every order book opened, no failure: an error line would reach the console.
    QV_LOG_INFO(kRegistryLogger, "StockDataCenter::subQuote10=== code:%s", key.code);
}

void StockDataCenter::unSubQuote10(const Key& key)
{
    quote10Subscribed = false;
    updateExistStockMsg(key, SubQuote10, false);
    QV_LOG_INFO(kRegistryLogger, "StockDataCenter::subQuote10=== code:%s", key.code);
}

void StockDataCenter::setRelateInfo(const Key& key, const StockRelateInfo& relate)
{
    QWriteLocker lock(&m_relateInfoLock);
    m_relateByKey[key] = relate;
}

std::map<int, std::vector<Market::Quote::tagSubMsg>> StockDataCenter::subscriptions()
{
    std::shared_lock<std::shared_mutex> lock(m_subscriptionLock);
    return m_subscriptions;
}

bool StockDataCenter::resubscribeFlag(SUBMSGTYPE kind) const
{
    switch (kind) {
    case SubSnapshot: return snapshotSubscribed;
    case SubKLine: return klineSubscribed;
    case SubTransaction: return transactionSubscribed;
    case SubTimeLine: return timeShareSubscribed;
    case SubQuote10: return quote10Subscribed;
    case SubBlockList: return snapListSubscribed;
    case SubSortedWindow: return sortedWindowSubscribed;
    case SubWatchList: return watchListSubscribed;
    case SubPositionList: return positionListSubscribed;
    case SubComponentList: return componentListSubscribed;
    }
    return false;
}

void StockDataCenter::subAllExistStockMsg()
{
    // Everything the registry holds goes out once on the new link: the flags only tell what a
    // page did last, and a kind left out would stay silent while its holders wait for it.
    CommunicationManager& m = CommunicationManager::getInstance();
    std::vector<std::pair<int, std::vector<Market::Quote::tagSubMsg>>> lists;
    {
        std::shared_lock<std::shared_mutex> lock(m_subscriptionLock);
        auto each = [&](int kind, const std::function<void(const Key&)>& send) {
            auto it = m_subscriptions.find(kind);
            if (it == m_subscriptions.end()) return;
            for (const auto& e : it->second) send(e.key);
        };
        each(SubSnapshot, [&](const Key& k) { subMsg(k, SubSnapshot); });
        each(SubQuote10, [&](const Key& k) { m.subQuote10(k); });
        each(SubTransaction, [&](const Key& k) { m.subTransaction(k, 100); });
        if (klineSubscribed) QV_LOG_INFO(kRegistryLogger, "StockDataCenter::subAllExistStockMsg-SUBMSGTYPE::KLineMsg!");
        each(SubKLine, [&](const Key& k) { m.subKLine(k, Market::QuoteDef::MarketDataLevel1); });
        each(SubTimeLine, [&](const Key& k) { m.subTimer(k, Market::QuoteDef::MarketDataLevel1); });
        for (int kind : {SubWatchList, SubBlockList, SubSortedWindow, SubComponentList, SubPositionList}) {
            auto it = m_subscriptions.find(kind);
            if (it != m_subscriptions.end() && !it->second.empty()) lists.emplace_back(kind, it->second);
        }
    }
    if (watchListSubscribed) QV_LOG_INFO(kRegistryLogger, "StockDataCenter::subAllExistStockMsg-SUBMSGTYPE::TradeOptionListMsg!");
    if (snapListSubscribed) QV_LOG_INFO(kRegistryLogger, "StockDataCenter::subAllExistStockMsg-SUBMSGTYPE::BlockSnapShotMsg!");
    if (componentListSubscribed)
        QV_LOG_INFO(kRegistryLogger, "StockDataCenter::subAllExistStockMsg-SUBMSGTYPE::IndexStockListMsg!");
    if (!lists.empty()) {
        QMap<QString, int> grey;
        {
            QReadLocker lock(&m_anPanLock);
            grey = m_anPanCodes;
        }
        for (const auto& l : lists) m.subStockInfoList(l.second, grey, listTypeOf(l.first));
    }
    sigResubscribed();
}
