#include <SarvikBLL/communication/CommunicationManager.h>

#include <SarvikBLL/BrokerQuote.h>
#include <SarvikBLL/Utility.h>

#include "FrameCutter.h"
#include "QuoteText.h"

#include "TickResClass.pb.h"

#include <QV/Base/Common/LogMacros.h>

#include <atomic>
#include <thread>

namespace {

const char* const kLogger = "";

// One instrument of a type "3" request; empty texts stay unset.
struct StockEntry {
    std::string reqinfo;
    std::string exchange;
    std::string code;
    std::string lastTime;
    std::string stockcode;
    std::string stockex;
    std::string tradeNum;
};

std::string codeOf(const Market::Quote::InstrumentKey& key)
{
    return std::string(key.code, strnlen(key.code, sizeof(key.code)));
}

StockEntry entry(const Market::Quote::InstrumentKey& key, const char* kind)
{
    StockEntry e;
    e.reqinfo = kind;
    e.exchange = NetApi::NetClient::webExchangeOf(key.exchange);
    e.code = codeOf(key);
    return e;
}

// The frame of one envelope: its varint32 length, then the envelope.
std::string frameEnvelope(const protobufapi::ResMsgStock& envelope)
{
    const std::string body = envelope.SerializeAsString();
    unsigned char prefix[5];
    const int n = NetApi::NetClient::writeFramePrefix(static_cast<std::uint32_t>(body.size()), prefix);
    std::string frame(reinterpret_cast<const char*>(prefix), static_cast<std::size_t>(n));
    frame += body;
    return frame;
}

} // namespace

struct CommunicationManager::Request {
    std::string reqType;
    std::vector<StockEntry> stocks;
    std::string cacheData;
};

struct CommunicationManager::Retiring {
    std::thread thread;
    std::atomic<bool> done{false};
};

CommunicationManager& CommunicationManager::getInstance()
{
    static CommunicationManager instance;
    return instance;
}

CommunicationManager::CommunicationManager() = default;

CommunicationManager::~CommunicationManager()
{
    std::shared_ptr<NetApi::NetClient::client> old;
    {
        QWriteLocker lock(&m_lock);
        m_slots.clear();
        old.swap(m_client);
    }
    if (old) old->stop();
    waitRetired();
}

void CommunicationManager::waitRetired()
{
    std::lock_guard<std::mutex> lock(m_retireMutex);
    for (auto& r : m_retiring) r->thread.join();
    m_retiring.clear();
}

void CommunicationManager::setSessionInfo(const QuoteSessionInfo& info)
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    m_info = info;
}

void CommunicationManager::setBrokerQuoteSettings(const BrokerQuoteSettings& settings)
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    m_broker = settings;
}

void CommunicationManager::setLinkTimings(const NetApi::NetClient::LinkTimings& timings)
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    m_timings = timings;
}

void CommunicationManager::retire(std::shared_ptr<NetApi::NetClient::client> old)
{
    if (!old) return;
    std::lock_guard<std::mutex> lock(m_retireMutex);
    for (auto it = m_retiring.begin(); it != m_retiring.end();) {
        if ((*it)->done.load()) {
            (*it)->thread.join();
            it = m_retiring.erase(it);
        } else {
            ++it;
        }
    }
    auto r = std::make_shared<Retiring>();
    Retiring* raw = r.get();
    r->thread = std::thread([old, raw]() mutable {
        old->stop();
        old.reset();
        raw->done = true;
    });
    m_retiring.push_back(std::move(r));
}

void CommunicationManager::login(const std::string& address)
{
    if (address.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_addressMutex);
        m_address = address;
    }
    NetApi::NetClient::LinkTimings timings;
    {
        std::lock_guard<std::mutex> lock(m_infoMutex);
        timings = m_timings;
    }
    auto fresh = std::make_shared<NetApi::NetClient::client>(address, timings);
    std::shared_ptr<NetApi::NetClient::client> old;
    {
        QWriteLocker lock(&m_lock);
        m_slots.clear(); // the old client's events no longer reach us
        old.swap(m_client);
        m_client = fresh;
        auto conn = fresh->getConnection();
        m_slots.emplace_back(conn->sigConnected.connect([this] { onConnected(); }));
        m_slots.emplace_back(conn->sigDisconnected.connect([this] { onDisconnected(); }));
        m_slots.emplace_back(fresh->getRequestHandler()->sigAuthResult.connect([this](int v) { onAuthResult(v); }));
    }
    // The old client is stopped outside the lock and on a thread of its own.
    retire(std::move(old));
    if (!fresh->start()) {
        // An address that cannot be used is a failed connect: the caller hears -1.
        onDisconnected();
    }
}

void CommunicationManager::logOut()
{
    std::shared_ptr<NetApi::NetClient::client> old;
    {
        QWriteLocker lock(&m_lock);
        m_slots.clear();
        old.swap(m_client);
    }
    retire(std::move(old));
}

void CommunicationManager::reConnection(bool& restarted)
{
    std::string address;
    {
        std::lock_guard<std::mutex> lock(m_addressMutex);
        address = m_address;
    }
    reConnection(address, restarted);
}

void CommunicationManager::reConnection(const std::string& address, bool& restarted)
{
    restarted = false;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_addressMutex);
        changed = address != m_address;
    }
    if (changed) {
        sigStationState(100);
        login(address);
        restarted = true;
        return;
    }
    auto current = getClient();
    if (!current) {
        sigStationState(4);
        login(address);
        restarted = true;
        return;
    }
    if (current->isConnected()) {
        sigStationState(101);
        return;
    }
    sigStationState(100);
    login(address);
    restarted = true;
}

bool CommunicationManager::isConnected()
{
    auto current = getClient();
    return current && current->isConnected();
}

std::shared_ptr<NetApi::NetClient::client> CommunicationManager::getClient()
{
    QReadLocker lock(&m_lock);
    return m_client;
}

void CommunicationManager::sendAuth()
{
    protobufapi::TPAuthInfo auth;
    {
        std::lock_guard<std::mutex> lock(m_infoMutex);
        auth.set_authimei(m_info.imei);
        auth.set_authkeycode(m_info.keyCode);
    }
    protobufapi::ResMsgStock envelope;
    envelope.set_infotype("2");
    envelope.set_content(auth.SerializeAsString());
    const std::string frame = frameEnvelope(envelope);
    auto current = getClient();
    // A lost or unreadable answer must not leave a live link that never carries quotes: the
    // link ends after the timings' wait and the owner hears -1 and reconnects.
    if (current && current->send(frame.data(), static_cast<int>(frame.size())) == 1)
        current->getConnection()->awaitAuthentication();
}

void CommunicationManager::onConnected()
{
    sigStationState(6);
    sendAuth();
}

void CommunicationManager::onDisconnected()
{
    sigStationState(-1);
    MsgServiceStatus status{1, 1};
    sigServiceStatus(status);
}

void CommunicationManager::onAuthResult(int value)
{
    sigStationState(value);
    if (value == 0) {
        MsgServiceStatus status{1, 2};
        sigServiceStatus(status);
        startBrokerQuote();
    }
}

BrokerQuote& CommunicationManager::brokerQuote()
{
    std::call_once(m_brokerQuoteMade, [this] {
        m_brokerQuote = std::make_unique<BrokerQuote>();
        m_brokerQuote->m_sigLogined.connect([this] { sigBrokerQuoteConnected(); });
        m_brokerQuoteLive = m_brokerQuote.get();
    });
    return *m_brokerQuote;
}

void CommunicationManager::startBrokerQuote()
{
    BrokerQuoteSettings broker;
    std::string user;
    {
        std::lock_guard<std::mutex> lock(m_infoMutex);
        broker = m_broker;
        user = m_info.userId;
    }
    if (broker.host.empty()) return;
    BrokerQuote& bridge = brokerQuote();
    if (bridge.isLogined()) return;
    try {
        bridge.init(broker.host, broker.port, user, broker.password);
        bridge.start();
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "CommunicationManager::startBrokerQuote failed: %s", e.what());
    }
}

bool CommunicationManager::sendRequest(const Request& request)
{
    auto current = getClient();
    if (!current) return false;
    protobufapi::TPReqMarketMsg message;
    message.set_reqtype(request.reqType);
    for (const auto& s : request.stocks) {
        auto* stock = message.add_stocklst();
        stock->add_reqinfo(s.reqinfo);
        stock->set_exchange(s.exchange);
        stock->set_code(s.code);
        if (!s.lastTime.empty()) stock->set_lasttime(s.lastTime);
        if (!s.stockcode.empty()) stock->set_stockcode(s.stockcode);
        if (!s.stockex.empty()) stock->set_stockex(s.stockex);
        if (!s.tradeNum.empty()) stock->set_tradenum(s.tradeNum);
    }
    auto* user = message.mutable_requserinfo();
    {
        std::lock_guard<std::mutex> lock(m_infoMutex);
        user->set_userid(m_info.userId);
        user->set_imei(m_info.imei);
        user->set_version(m_info.version);
    }
    user->set_platform("3");
    if (!request.cacheData.empty()) message.set_cachedata(request.cacheData);
    protobufapi::ResMsgStock envelope;
    envelope.set_infotype("3");
    envelope.set_content(message.SerializeAsString());
    const std::string frame = frameEnvelope(envelope);
    current->send(frame.data(), static_cast<int>(frame.size()));
    return true;
}

namespace {

StockEntry snapshotEntry(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related, bool level2,
                         bool greyMarket)
{
    StockEntry e = entry(key, "4");
    if (level2 && greyMarket) e.lastTime = "1";
    if (related.relateType != 0) {
        e.stockcode = related.relateCode.toStdString();
        if (!level2 || related.relateType == 1) e.stockex = NetApi::NetClient::webExchangeOf(related.relateExchange);
    }
    return e;
}

} // namespace

#define QV_QUOTE_REQUEST(type, makeEntry, logText)                                                        \
    do {                                                                                                       \
        Request r{type, {makeEntry}, {}};                                                                      \
        if (sendRequest(r)) QV_LOG_INFO(kLogger, logText ",code: %s, exchange: %d", key.code, key.exchange);    \
    } while (0)

void CommunicationManager::subSnapshotL1(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related)
{
    QV_QUOTE_REQUEST("0", snapshotEntry(key, related, false, false), "subSnapshotL1");
}

void CommunicationManager::unsubSnapshotL1(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related)
{
    QV_QUOTE_REQUEST("1", snapshotEntry(key, related, false, false), "unsubSnapshotL1");
}

void CommunicationManager::subSnapshotL2(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related,
                                         bool greyMarket)
{
    QV_QUOTE_REQUEST("0", snapshotEntry(key, related, true, greyMarket), "subSnapshotL2");
}

void CommunicationManager::unsubSnapshotL2(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related,
                                           bool greyMarket)
{
    QV_QUOTE_REQUEST("1", snapshotEntry(key, related, true, greyMarket), "unsubSnapshotL2");
}

static bool isLevel2Exchange(int exchange)
{
    return exchange == Market::Quote::SSE || exchange == Market::Quote::SZSE || exchange == Market::Quote::HKEX;
}

void CommunicationManager::subSnapshot(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related,
                                       bool greyMarket)
{
    if (isLevel2Exchange(key.exchange))
        subSnapshotL2(key, related, greyMarket);
    else
        subSnapshotL1(key, related);
}

void CommunicationManager::unsubSnapshot(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related,
                                         bool greyMarket)
{
    if (isLevel2Exchange(key.exchange))
        unsubSnapshotL2(key, related, greyMarket);
    else
        unsubSnapshotL1(key, related);
}

void CommunicationManager::subQuote10(const Market::Quote::InstrumentKey& key)
{
    QV_QUOTE_REQUEST("0", entry(key, "6"), "subQuote10");
    if (BrokerQuote* broker = m_brokerQuoteLive.load(); broker && broker->isLogined()) {
        try {
            broker->reqSubscribeQuote(Utility::omsInstrumentExchange(key.exchange), key.code);
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kLogger, "CommunicationManager::subQuote10 broker: %s", e.what());
        }
    }
}

void CommunicationManager::unSubQuote10(const Market::Quote::InstrumentKey& key)
{
    QV_QUOTE_REQUEST("1", entry(key, "6"), "unSubQuote10");
    if (BrokerQuote* broker = m_brokerQuoteLive.load(); broker && broker->isLogined()) {
        try {
            broker->reqUnsubscribeQuote(Utility::omsInstrumentExchange(key.exchange), key.code);
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kLogger, "CommunicationManager::unSubQuote10 broker: %s", e.what());
        }
    }
    QV_LOG_FATAL(kLogger, "CommunicationManager::unSubQuote10=== code:%s", key.code);
}

void CommunicationManager::subTimer(const Market::Quote::InstrumentKey& key, Market::QuoteDef::MarketDataLevelEnum)
{
    QV_QUOTE_REQUEST("0", entry(key, "5"), "subTimer");
}

void CommunicationManager::unsubTimer(const Market::Quote::InstrumentKey& key, Market::QuoteDef::MarketDataLevelEnum)
{
    QV_QUOTE_REQUEST("1", entry(key, "5"), "unsubTimer");
}

void CommunicationManager::subKLine(const Market::Quote::InstrumentKey& key, Market::QuoteDef::MarketDataLevelEnum)
{
    QV_QUOTE_REQUEST("0", entry(key, "8"), "subKLine");
}

void CommunicationManager::unsubKLine(const Market::Quote::InstrumentKey& key, Market::QuoteDef::MarketDataLevelEnum)
{
    QV_QUOTE_REQUEST("1", entry(key, "8"), "unsubKLine");
}

void CommunicationManager::subTransaction(const Market::Quote::InstrumentKey& key, int)
{
    StockEntry e = entry(key, "7");
    e.tradeNum = "100";
    Request r{"0", {e}, {}};
    if (sendRequest(r))
        QV_LOG_INFO(kLogger, "subTransaction,code: %s, exchange: %d, count: %d", key.code, key.exchange, 100);
}

void CommunicationManager::unsubTransaction(const Market::Quote::InstrumentKey& key)
{
    QV_QUOTE_REQUEST("1", entry(key, "7"), "unsubTransaction");
}

namespace {

std::vector<StockEntry> listEntries(const std::vector<Market::Quote::tagSubMsg>& list,
                                    const QMap<QString, int>& greyMarket)
{
    std::vector<StockEntry> out;
    out.reserve(list.size());
    for (const auto& item : list) {
        StockEntry e = entry(item.key, "4");
        if (item.key.exchange == Market::Quote::HKEX &&
            greyMarket.value(QString::fromUtf8(codeOf(item.key).c_str()), 0) == 7)
            e.lastTime = "1";
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace

void CommunicationManager::subStockInfoList(const std::vector<Market::Quote::tagSubMsg>& list,
                                            const QMap<QString, int>& greyMarket, int listKind)
{
    if (list.empty()) return;
    // Long lists go out as one request: the send queue has no fixed frame limit.
    sendRequest(Request{"0", listEntries(list, greyMarket), std::to_string(listKind)});
}

void CommunicationManager::unsubStockInfoList(const std::vector<Market::Quote::tagSubMsg>& list,
                                              const QMap<QString, int>& greyMarket, int listKind)
{
    if (list.empty()) return;
    if (sendRequest(Request{"1", listEntries(list, greyMarket), std::to_string(listKind)}))
        QV_LOG_FATAL(kLogger, "unsubOptionsubSnapshotList type: %d, size: %d", listKind, static_cast<int>(list.size()));
}
