// AdapterCICC: the session's life cycle, the requests and the gateway's business messages.
// Compiled in C++14: QuickFIX's headers carry throw() lists on their functions.
#include "AdapterCICC.h"

#include "CICCApplication.h"
#include "CICCCodes.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <quickfix/DataDictionary.h>
#include <quickfix/FileLog.h>
#include <quickfix/FileStore.h>
#include <quickfix/Message.h>
#include <quickfix/Session.h>
#include <quickfix/SessionSettings.h>
#include <quickfix/SocketInitiator.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

namespace QV {
namespace Base {
namespace Adapter {

using CICCCodes::kLog;

namespace {

constexpr std::size_t kExecMemory = 100000;

template <class R>
void zero(R& r)
{
    std::memset(static_cast<void*>(&r), 0, sizeof r);
}

std::string field(const FIX::FieldMap& m, int tag)
{
    return m.isSetField(tag) ? m.getField(tag) : std::string();
}

double decimal(const std::string& text)
{
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
    return end == s || errno == ERANGE || v != v ? 0 : v;
}

int quantity(const std::string& text)
{
    const double v = decimal(text);
    return v > 2147483647.0 || v < -2147483648.0 ? 0 : static_cast<int>(v);
}

// "YYYYMMDD-HH:MM:SS[.sss]" into yyyymmdd and HHMMSS; false when it is not that.
bool utcDayAndTime(const std::string& t, int& day, int& time)
{
    day = time = 0;
    if (t.size() < 17 || t[8] != '-' || t[11] != ':' || t[14] != ':') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u, 12u, 13u, 15u, 16u})
        if (t[i] < '0' || t[i] > '9') return false;
    day = std::atoi(t.substr(0, 8).c_str());
    time = std::atoi(t.substr(9, 2).c_str()) * 10000 + std::atoi(t.substr(12, 2).c_str()) * 100 +
           std::atoi(t.substr(15, 2).c_str());
    return true;
}

std::string utcNow()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    ::gmtime_r(&ts.tv_sec, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
    return text;
}

std::string number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    // Trailing zeros carry nothing.
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::shared_ptr<RspInfo> info(int requestId, int errorId, const std::string& message)
{
    auto i = std::make_shared<RspInfo>();
    zero(*i);
    i->m_requestID = requestId;
    i->m_errorID = errorId;
    setText(i->m_errorMsg, message);
    return i;
}
} // namespace

AdapterCICC::AdapterCICC(const AdapterParams& params, CICCTiming timing)
    : TradeAdapter(params), m_timing(timing), m_config(CICCConfig::read(params.m_tradeAddrs))
{
    m_status = Initial;
    m_config.heartbeatSeconds = m_timing.heartbeatSeconds;
    m_config.reconnectSeconds = m_timing.reconnectSeconds;
}

AdapterCICC::~AdapterCICC()
{
    stop();
}

int AdapterCICC::start()
{
    std::lock_guard<std::mutex> lock(m_lifeMutex);
    if (m_initiator) return 0;
    std::string why;
    if (!m_config.check(why)) {
        QV_LOG_ERROR(kLog, "--CICC--start fail,reason:%s", why.c_str());
        return -1;
    }
    const unsigned run = ++m_runs;
    try {
        std::unique_ptr<FIX::DataDictionary> dictionary(new FIX::DataDictionary);
        dictionary->readFromURL(m_config.specPath);
        std::istringstream text(m_config.settingsText());
        std::unique_ptr<FIX::SessionSettings> settings(new FIX::SessionSettings(text));
        std::unique_ptr<CICCApplication> application(new CICCApplication(*this, run));
        std::unique_ptr<FIX::FileStoreFactory> store(new FIX::FileStoreFactory(*settings));
        std::unique_ptr<FIX::FileLogFactory> log(new FIX::FileLogFactory(*settings));
        std::unique_ptr<FIX::SocketInitiator> initiator(
            new FIX::SocketInitiator(*application, *store, *settings, *log));
        if (initiator->getSessions().empty()) throw FIX::ConfigError("no session");
        m_sessionID.reset(new FIX::SessionID(*initiator->getSessions().begin()));
        m_dictionary = std::move(dictionary);
        m_settings = std::move(settings);
        m_application = std::move(application);
        m_storeFactory = std::move(store);
        m_logFactory = std::move(log);
        m_initiator = std::move(initiator);
        m_run = run;
        {
            std::lock_guard<std::mutex> guard(m_queryMutex);
            m_watching = true;
        }
        m_watcher = std::thread([this] { watch(); });
        m_initiator->start();
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLog, "--CICC--start fail,reason:%s", e.what());
        m_run = 0;
        if (m_watcher.joinable()) {
            {
                std::lock_guard<std::mutex> guard(m_queryMutex);
                m_watching = false;
            }
            m_queryChanged.notify_all();
            m_watcher.join();
        }
        m_initiator.reset();
        return -1;
    }
    return 0;
}

int AdapterCICC::stop()
{
    std::lock_guard<std::mutex> lock(m_lifeMutex);
    if (!m_initiator) return 0;
    // The gateway is told goodbye and given a moment to answer; then the link closes.
    if (m_loggedOn.load()) {
        if (FIX::Session* session = FIX::Session::lookupSession(*m_sessionID)) session->logout();
        std::unique_lock<std::mutex> guard(m_logonMutex);
        m_logonChanged.wait_for(guard, m_timing.logoutWait, [this] { return !m_loggedOn.load(); });
    }
    m_run = 0;
    m_initiator->stop(true);
    // The initiator leaves a link it has not logged on over (still being made, or waiting
    // for the logon's answer) open when it stops: the session closes it, now that the
    // initiator's thread has ended and nothing else touches its sockets.
    if (FIX::Session* session = FIX::Session::lookupSession(*m_sessionID)) session->disconnect();
    m_initiator.reset();
    m_loggedOn = false;
    m_status = Initial;
    {
        std::lock_guard<std::mutex> guard(m_queryMutex);
        m_watching = false;
    }
    m_queryChanged.notify_all();
    if (m_watcher.joinable()) m_watcher.join();
    failAllQueries("the adapter was stopped");
    return 0;
}

int AdapterCICC::join()
{
    return 0;
}

void AdapterCICC::sessionLogon(unsigned run)
{
    if (!current(run)) return;
    QV_LOG_INFO(kLog, "--CICC--onLogon");
    {
        std::lock_guard<std::mutex> lock(m_logonMutex);
        m_loggedOn = true;
    }
    m_logonChanged.notify_all();
    m_status = Online;
    sigConnected("", "");
    UserLoginRsp rsp;
    zero(rsp);
    setText(rsp.m_userID, m_config.account);
    setText(rsp.m_accountID, m_config.account);
    auto i = info(0, 0, "");
    sigUserLogin(&rsp, i.get());
}

void AdapterCICC::sessionLogout(unsigned run)
{
    {
        std::lock_guard<std::mutex> lock(m_logonMutex);
        m_loggedOn = false;
    }
    m_logonChanged.notify_all();
    if (!current(run)) return;
    QV_LOG_INFO(kLog, "--CICC--onLogout");
    m_status = Initial;
    sigDisconnected("", "", 0);
    // Answers of the lost session will not come.
    failAllQueries("the FIX session logged out");
}

int AdapterCICC::send(FIX::Message& message, const char* what)
{
    if (!m_loggedOn.load() || !m_sessionID) {
        QV_LOG_WARN(kLog, "--CICC--%s refused: the FIX session is not logged on", what);
        return -1;
    }
    message.getHeader().setField(115, m_config.senderCompID);
    try {
        if (!FIX::Session::sendToTarget(message, *m_sessionID)) {
            QV_LOG_WARN(kLog, "--CICC--%s: the session did not take the message", what);
            return -1;
        }
    } catch (const FIX::SessionNotFound&) {
        QV_LOG_WARN(kLog, "--CICC--%s: the session is gone", what);
        return -1;
    }
    return 0;
}

int AdapterCICC::reqOrderInsert(const OrderInsert* req, int)
{
    if (!req) return -1;
    std::string exchange;
    if (!CICCCodes::exchangeTag(static_cast<int>(req->m_instrumentKey.m_exchangeID), exchange)) {
        QV_LOG_WARN(kLog, "--CICC--insert order:exchange value error");
        return -1;
    }
    if (req->m_direction != Direction::Buy && req->m_direction != Direction::Sell) {
        QV_LOG_WARN(kLog, "--CICC--insert order:side value error");
        return -1;
    }
    if (req->m_orderType != OrderType::Market && req->m_orderType != OrderType::Limit) {
        QV_LOG_WARN(kLog, "--CICC--insert order:order type value error");
        return -1;
    }
    FIX::Message m;
    m.getHeader().setField(35, "D");
    m.setField(11, textOf(req->m_orderLocalRef));
    m.setField(1, m_config.account);
    m.setField(21, "1");
    m.setField(55, textOf(req->m_instrumentKey.m_instrumentID));
    if (!exchange.empty()) m.setField(207, exchange);
    m.setField(54, req->m_direction == Direction::Buy ? "1" : "2");
    m.setField(60, utcNow());
    m.setField(38, std::to_string(req->m_volume));
    m.setField(40, req->m_orderType == OrderType::Market ? "1" : "2");
    m.setField(44, number(req->m_price));
    if (!exchange.empty()) m.setField(15, "CNY");
    return send(m, "insert order");
}

int AdapterCICC::reqOrderCancel(const OrderCancel* req, int)
{
    if (!req) return -1;
    const std::string symbol = textOf(req->m_instrumentKey.m_instrumentID);
    if (symbol.empty()) {
        QV_LOG_WARN(kLog, "--CICC--cancel order:instrument symbol value can't be empty");
        return -1;
    }
    // The side travels in the cancel's free text, as the host's order desk fills it.
    const char side = req->m_txt[0];
    if (side != '1' && side != '2') {
        QV_LOG_WARN(kLog, "--CICC--cancel order:side value error");
        return -1;
    }
    FIX::Message m;
    m.getHeader().setField(35, "F");
    m.setField(41, textOf(req->m_orderLocalRef));
    m.setField(11, textOf(req->m_actionLocalRef));
    m.setField(1, m_config.account);
    m.setField(55, symbol);
    m.setField(54, std::string(1, side));
    m.setField(60, utcNow());
    return send(m, "cancel order");
}

int AdapterCICC::reqQryTradingAccount(const AccountQryReq* req, int requestId)
{
    if (req) {
        const std::string user = textOf(req->m_userID), account = textOf(req->m_accountID);
        if (!user.empty() && user != m_config.account) {
            QV_LOG_WARN(kLog, "request |cicics reqQryTradingAccount m_userID must be equal to %s",
                        m_config.account.c_str());
            return -1;
        }
        if (!account.empty() && account != m_config.account) {
            QV_LOG_WARN(kLog, "request |cicics reqQryTradingAccount m_accountID must be equal to %s",
                        m_config.account.c_str());
            return -1;
        }
    }
    return sendQuery("URB", QueryKind::Funds, requestId);
}

int AdapterCICC::reqQryPosition(const PositionQryReq* req, int requestId)
{
    if (req) {
        const std::string user = textOf(req->m_userID), account = textOf(req->m_accountID);
        if (!user.empty() && user != m_config.account) {
            QV_LOG_WARN(kLog, "request |cicics reqQryPosition m_userID must be equal to %s", m_config.account.c_str());
            return -1;
        }
        if (!account.empty() && account != m_config.account) {
            QV_LOG_WARN(kLog, "request |cicics reqQryPosition m_accountID must be equal to %s",
                        m_config.account.c_str());
            return -1;
        }
        if (req->m_queryFlag != 0) {
            QV_LOG_WARN(kLog, "request |cicics reqQryPosition m_queryFlag must be 0");
            return -1;
        }
        const int exchange = static_cast<int>(req->m_instrumentKey.m_exchangeID);
        if (exchange != 0 && exchange != 5 && exchange != 6 && exchange != 7) {
            QV_LOG_WARN(kLog, "request |cicics reqQryPosition m_instrumentKey.m_exchangeID must be SSE|SZSE|NA");
            return -1;
        }
    }
    return sendQuery("URP", QueryKind::Positions, requestId);
}

int AdapterCICC::sendQuery(const char* msgType, QueryKind kind, int requestId)
{
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        if (m_queries.count(requestId)) {
            QV_LOG_WARN(kLog, "--CICC--query %d refused: a query with that request ID has not ended", requestId);
            return -1;
        }
        m_queries[requestId] = Query{kind, std::chrono::steady_clock::now() + m_timing.queryTimeout};
    }
    m_queryChanged.notify_all();
    FIX::Message m;
    m.getHeader().setField(35, msgType);
    m.setField(1, m_config.account);
    m.setField(8088, std::to_string(requestId));
    if (send(m, msgType) == 0) return 0;
    Query q;
    takeQuery(requestId, q);
    return -1;
}

void AdapterCICC::expectQuery(int requestId, bool positions)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    m_queries[requestId] = Query{positions ? QueryKind::Positions : QueryKind::Funds,
                                 std::chrono::steady_clock::now() + m_timing.queryTimeout};
}

std::size_t AdapterCICC::openQueries() const
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    return m_queries.size();
}

bool AdapterCICC::isOpen(int requestId) const
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    return m_queries.count(requestId) != 0;
}

bool AdapterCICC::takeQuery(int requestId, Query& q)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    const auto it = m_queries.find(requestId);
    if (it == m_queries.end()) return false;
    q = it->second;
    m_queries.erase(it);
    return true;
}

void AdapterCICC::failQuery(QueryKind kind, int requestId, const std::string& message)
{
    auto i = info(requestId, -1, message);
    if (kind == QueryKind::Funds) sigQryTradingAccount(nullptr, i.get(), true);
    else sigQryPosition(nullptr, i.get(), true);
}

void AdapterCICC::failAllQueries(const std::string& message)
{
    std::map<int, Query> open;
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        open.swap(m_queries);
    }
    for (const auto& q : open) failQuery(q.second.kind, q.first, message);
}

void AdapterCICC::watch()
{
    std::unique_lock<std::mutex> lock(m_queryMutex);
    while (m_watching) {
        const auto now = std::chrono::steady_clock::now();
        auto next = now + std::chrono::hours(1);
        std::vector<std::pair<int, QueryKind>> late;
        for (auto it = m_queries.begin(); it != m_queries.end();) {
            if (it->second.deadline <= now) {
                late.emplace_back(it->first, it->second.kind);
                it = m_queries.erase(it);
            } else {
                if (it->second.deadline < next) next = it->second.deadline;
                ++it;
            }
        }
        if (!late.empty()) {
            lock.unlock();
            for (const auto& l : late) {
                QV_LOG_ERROR(kLog, "--CICC--query %d got no complete answer in time", l.first);
                failQuery(l.second, l.first, "the CICC gateway did not answer the query in time");
            }
            lock.lock();
            continue;
        }
        m_queryChanged.wait_until(lock, next);
    }
}

bool AdapterCICC::freshExecID(const std::string& execID)
{
    std::lock_guard<std::mutex> lock(m_execMutex);
    if (!m_execIDs.insert(execID).second) return false;
    m_execOrder.push_back(execID);
    if (m_execOrder.size() > kExecMemory) {
        m_execIDs.erase(m_execOrder.front());
        m_execOrder.pop_front();
    }
    return true;
}

bool AdapterCICC::handleMessageText(const std::string& fixText)
{
    try {
        if (!m_dictionary) {
            std::unique_ptr<FIX::DataDictionary> d(new FIX::DataDictionary);
            d->readFromURL(m_config.specPath);
            m_dictionary = std::move(d);
        }
        FIX::Message message(fixText, *m_dictionary, true);
        dispatch(message);
        return true;
    } catch (const std::exception& e) {
        QV_LOG_WARN(kLog, "--CICC--a message did not parse: %s", e.what());
        return false;
    }
}

void AdapterCICC::dispatch(const FIX::Message& message)
{
    const std::string type = field(message.getHeader(), 35);
    if (type == "8") executionReport(message);
    else if (type == "9") cancelReject(message);
    else if (type == "j") QV_LOG_WARN(kLog, "不应该收到BusinessMessageReject消息");
    else if (type == "UBR") businessResponse(message);
    else if (type == "UPR") positionResponse(message);
    else QV_LOG_WARN(kLog, "--CICC--fromApp:unknown msgType:%s", type.c_str());
}

void AdapterCICC::executionReport(const FIX::Message& m)
{
    OrderRtn rtn;
    zero(rtn);
    OrderInsert& o = rtn.m_orderInsert;
    setText(o.m_userID, m_config.account);
    setText(o.m_accountID, m_config.account);
    rtn.m_tradeVolume = quantity(field(m, 14));
    const std::string ordStatus = field(m, 39);
    if (!CICCCodes::statusOf(ordStatus, rtn.m_status)) {
        QV_LOG_ERROR(kLog, "--CICC--executionReport:unknown order type:%s", ordStatus.c_str());
        return;
    }
    setText(o.m_orderSysRef, field(m, 37));
    rtn.m_remainVolume = quantity(field(m, 151));
    setText(o.m_orderLocalRef, m.isSetField(41) ? m.getField(41) : field(m, 11));
    if (m.isSetField(38)) o.m_volume = quantity(m.getField(38));
    else QV_LOG_WARN(kLog, "--CICC--executionReport:OrderQty is not exist");
    if (m.isSetField(40) && !CICCCodes::orderTypeOf(m.getField(40), o.m_orderType)) {
        QV_LOG_WARN(kLog, "--CICC--executionReport: unknown OrdType is %s", m.getField(40).c_str());
        return;
    }
    if (m.isSetField(58)) setText(rtn.m_statusInfo, m.getField(58));
    if (m.isSetField(207)) {
        int exchange = 0;
        if (!CICCCodes::exchangeOfReport(m.getField(207), exchange))
            QV_LOG_WARN(kLog, "--CICC--executionReport:SecurityExchange %s is unknown!", m.getField(207).c_str());
        o.m_instrumentKey.m_exchangeID = static_cast<Exchange>(exchange);
    }
    int day = 0, time = 0;
    if (m.isSetField(60) && utcDayAndTime(m.getField(60), day, time)) rtn.m_updateTime = time;
    const std::string execType = field(m, 150);
    if (execType == "1" || execType == "2") {
        const std::string execID = field(m, 17);
        if (execID.size() >= 32) {
            // The fill cannot be named, but the order's state still moved.
            QV_LOG_ERROR(kLog, "--CCIC--executionReport: execID length is more than 31");
        } else if (!freshExecID(execID)) {
            QV_LOG_WARN(kLog, "--CICC--executionReport: fill %s came again; counted once", execID.c_str());
        } else {
            TradeRtn trade;
            zero(trade);
            trade.m_orderInsert = o;
            setText(trade.m_tradeID, execID);
            trade.m_tradePrice = decimal(field(m, 31));
            trade.m_tradeVolume = quantity(field(m, 32));
            trade.m_tradeDay = day;
            trade.m_tradeTime = time;
            sigTradeRtn(&trade);
        }
    }
    sigOrderRtn(&rtn);
}

void AdapterCICC::cancelReject(const FIX::Message& m)
{
    if (field(m, 434).compare(0, 1, "1") != 0) return;
    OrderCancel cancel;
    zero(cancel);
    setText(cancel.m_userID, m_config.account);
    setText(cancel.m_accountID, m_config.account);
    setText(cancel.m_orderSysID, field(m, 37));
    setText(cancel.m_orderLocalRef, field(m, 41));
    setText(cancel.m_actionLocalRef, field(m, 11));
    auto i = info(0, -1, field(m, 58));
    sigOrderCancel(&cancel, i.get());
}

void AdapterCICC::businessResponse(const FIX::Message& m)
{
    const int requestId = quantity(field(m, 8088));
    if (!isOpen(requestId)) {
        // Its query has ended already (failed, timed out or stopped): one answer each.
        QV_LOG_WARN(kLog, "--CICC--businessResponse: no open query %d", requestId);
        return;
    }
    const std::string flag = field(m, 912);
    Query q;
    const bool last = flag == "Y";
    if (flag != "Y" && flag != "N") {
        QV_LOG_ERROR(kLog, "--CICC--businessResponse: tag 912 is [%s], neither Y nor N", flag.c_str());
        if (takeQuery(requestId, q)) failQuery(q.kind, requestId, "the gateway's answer is malformed (tag 912)");
        return;
    }
    AccountQryRsp rsp;
    zero(rsp);
    AccountInfo& a = rsp.m_accountInfo;
    setText(a.m_userID, m_config.account);
    setText(a.m_accountID, m_config.account);
    if (!CICCCodes::currencyOf(field(m, 15), a.m_currency))
        QV_LOG_WARN(kLog, "--CICC--positionResponse:Currency %s is unknown!", field(m, 15).c_str());
    a.m_available = decimal(field(m, 8084));
    a.m_dynamicRights = a.m_available > 0 ? a.m_available : 0.5;
    if (last) takeQuery(requestId, q);
    auto i = info(requestId, 0, "");
    sigQryTradingAccount(&rsp, i.get(), last);
}

void AdapterCICC::positionResponse(const FIX::Message& m)
{
    const int requestId = quantity(field(m, 8088));
    if (!isOpen(requestId)) {
        // Its query has ended already (failed, timed out or stopped): one answer each.
        QV_LOG_WARN(kLog, "--CICC--positionResponse: no open query %d", requestId);
        return;
    }
    const std::string flag = field(m, 912);
    Query q;
    if (flag != "Y" && flag != "N") {
        QV_LOG_ERROR(kLog, "--CICC--positionResponse: tag 912 is [%s], neither Y nor N", flag.c_str());
        if (takeQuery(requestId, q)) failQuery(q.kind, requestId, "the gateway's answer is malformed (tag 912)");
        return;
    }
    const bool last = flag == "Y";
    auto i = info(requestId, 0, "");
    const int longQty = quantity(field(m, 704));
    const int shortQty = quantity(field(m, 705));
    if (longQty == 0 && shortQty == 0) {
        if (last) takeQuery(requestId, q);
        sigQryPosition(nullptr, i.get(), last);
        return;
    }
    PositionQryRsp rsp;
    zero(rsp);
    PositionStatics& p = rsp.m_positionStatics;
    setText(p.m_userID, m_config.account);
    setText(p.m_accountID, m_config.account);
    p.m_openPrice = decimal(field(m, 6));
    setText(p.m_instrumentKey.m_instrumentID, field(m, 55));
    if (!CICCCodes::currencyOf(field(m, 15), p.m_currency))
        QV_LOG_WARN(kLog, "--CICC--positionResponse:Currency %s is unknown!", field(m, 15).c_str());
    const std::string where = field(m, 207);
    int exchange = 0;
    if (CICCCodes::exchangeOfPosition(where, exchange)) {
        p.m_instrumentType = static_cast<InstrumentType>(1);
        if (exchange != 7) {
            p.m_direction = PositionDirection::Long;
            p.m_position = longQty;
        } else if (longQty > 0 && shortQty == 0) {
            p.m_direction = PositionDirection::Long;
            p.m_position = longQty;
        } else if (longQty == 0 && shortQty > 0) {
            p.m_direction = PositionDirection::Short;
            p.m_position = shortQty;
        } else {
            QV_LOG_ERROR(kLog, "--CICC--positionResponse:longPos is %d and shortPos is %d", longQty, shortQty);
            // The query still ends when this was its last row.
            if (last && takeQuery(requestId, q)) sigQryPosition(nullptr, i.get(), true);
            return;
        }
    } else {
        QV_LOG_WARN(kLog, "--CICC--executionReport:SecurityExchange %s is unknown!", where.c_str());
    }
    p.m_instrumentKey.m_exchangeID = static_cast<Exchange>(exchange);
    p.m_oldPosition = p.m_canCloseVol = quantity(field(m, 151));
    if (last) takeQuery(requestId, q);
    sigQryPosition(&rsp, i.get(), last);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
