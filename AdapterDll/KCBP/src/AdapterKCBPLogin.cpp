// AdapterKCBP_Trade: construction, start, stop and the session pool.
#include "AdapterKCBP_Trade.h"

#include "KCBPCodes.h"
#include "KCBPSession.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
const char* const kLoginLog = "";
} // namespace

boost::shared_ptr<AdapterKCBP_Trade> AdapterKCBP_Trade::create(const AdapterParams& params, std::string& error)
{
    if (params.m_sessionCount < 0) {
        // No engine thread would run: no answer would ever come.
        error = "/sessionCount " + std::to_string(params.m_sessionCount) + " is below 0";
        return nullptr;
    }
    boost::shared_ptr<AdapterKCBP_Trade> adapter(new AdapterKCBP_Trade(params));
    adapter->init();
    return adapter;
}

AdapterKCBP_Trade::AdapterKCBP_Trade(const AdapterParams& params)
    : TradeAdapter(params), m_refs(std::make_shared<KCBPRefMap>()), m_sessionCount(params.m_sessionCount)
{
    m_status = 0;
    m_qrySession = std::make_shared<KCBPSession>(m_params, m_refs);
    m_engine = boost::make_shared<Rpc::RpcEngine>();
    m_engine->init(0, m_sessionCount + 1);
    m_callbackStrand.reset(new Strand(boost::asio::make_strand(m_engine->appIO())));
    for (int i = 0; i < m_sessionCount; ++i) m_strands.push_back(boost::asio::make_strand(m_engine->appIO()));
    std::vector<std::string> addrs;
    if (splitString(m_params.m_tradeAddrs, ";", addrs) == 0) QV_LOG_ERROR(kLoginLog, "ip addr is less,please check");
    m_timer.reset(new boost::asio::steady_timer(m_engine->appIO()));
}

void AdapterKCBP_Trade::init()
{
    // The tracker runs from here on; it polls only while the adapter is online.
    armTimer();
}

AdapterKCBP_Trade::~AdapterKCBP_Trade()
{
    m_closing = true;
    if (m_engine->threadGroup().is_this_thread_in()) {
        // The last reference went with one of our own tasks: this thread cannot wait for
        // itself, so a helper ends the engine once the thread has left this task.
        boost::shared_ptr<Rpc::RpcEngine> engine = m_engine;
        engine->appIO().stop();
        engine->netIO().stop();
        std::thread([engine] { engine->join(); }).detach();
    } else {
        m_engine->uninit();
    }
    stopSessions();
}

int AdapterKCBP_Trade::engineThreads() const { return m_engine->threadCount(); }

void AdapterKCBP_Trade::setTrackerTiming(KCBPOrderTracker::Clock clock, int64_t spacingMs, int periodMs)
{
    m_tracker.setClock(std::move(clock), spacingMs);
    m_timerPeriodMs = periodMs > 0 ? periodMs : 20;
}

void AdapterKCBP_Trade::setSessionTimeoutSeconds(int seconds)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_sessionTimeout = seconds;
    m_qrySession->setTimeoutSeconds(seconds);
    for (auto& s : m_sessions) s->setTimeoutSeconds(seconds);
}

void AdapterKCBP_Trade::stopSessions()
{
    m_qrySession->stop();
    for (auto& s : m_sessions) s->stop();
}

void AdapterKCBP_Trade::reportLogin(int errorID, const std::string& message, bool success)
{
    auto rsp = std::make_shared<UserLoginRsp>();
    *rsp = UserLoginRsp{};
    if (success) {
        copyCut(rsp->m_userID, m_params.m_investorID);
        copyCut(rsp->m_brokerID, m_params.m_brokerID);
        Common::UTC now;
        rsp->m_tradingDay = std::atoi(now.toBeiJing1().substr(0, 8).c_str());
        std::string time = now.toBeiJing().substr(11, 8);
        copyCut(rsp->m_loginTime, time);
        copyCut(rsp->m_systemName, time);
    }
    auto info = std::make_shared<RspInfo>(makeRspInfo(errorID, message));
    raise([rsp, info](AdapterKCBP_Trade& a) { a.sigUserLogin(rsp.get(), info.get()); });
}

int AdapterKCBP_Trade::start()
{
    QV_LOG_INFO(kLoginLog, "AdapterKCBP_Trade::start");
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_status != 0) return 0;
    // All or nothing: a start that fails leaves no session connected, so it can be repeated.
    auto fail = [this](int errorID, const char* message) {
        stopSessions();
        reportLogin(errorID, message, false);
        return -1;
    };
    m_qrySession->setTimeoutSeconds(m_sessionTimeout);
    if (m_qrySession->start() < 0) {
        QV_LOG_ERROR(kLoginLog, "qyr sesstion init fail");
        return fail(-1, "链接KCBP失败");
    }
    RspInfo r = m_qrySession->login();
    if (r.m_errorID != 0 && r.m_errorID != KCBP_RESULT_MORE) return fail(-1, "登录KCBP失败");
    if (m_sessionCount >= 2) {
        for (int i = 0; i < m_sessionCount; ++i) {
            if (static_cast<int>(m_sessions.size()) <= i)
                m_sessions.push_back(std::make_shared<KCBPSession>(m_params, m_refs));
            m_sessions[static_cast<std::size_t>(i)]->setTimeoutSeconds(m_sessionTimeout);
            if (m_sessions[static_cast<std::size_t>(i)]->start() < 0) {
                QV_LOG_ERROR(kLoginLog, "%d sesstion init fail ,total %d", i, m_sessionCount);
                return fail(-1, "登陆失败");
            }
            r = m_sessions[static_cast<std::size_t>(i)]->login();
            if (r.m_errorID != 0 && r.m_errorID != KCBP_RESULT_MORE) return fail(-1, "登录KCBP失败");
        }
    }
    sigConnected(std::string(), std::string());
    m_status = 2;
    reportLogin(0, "登陆成功", true);
    return 0;
}

int AdapterKCBP_Trade::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_status = 3;
    stopSessions();
    m_status = 0;
    auto rsp = std::make_shared<UserLogoutRsp>();
    *rsp = UserLogoutRsp{};
    auto info = std::make_shared<RspInfo>(makeRspInfo(0, "退出成功"));
    raise([rsp, info](AdapterKCBP_Trade& a) { a.sigUserLogout(rsp.get(), info.get()); });
    return 0;
}

int AdapterKCBP_Trade::join() { return -1; }

AdapterKCBP_Trade::Strand AdapterKCBP_Trade::pickStrand(int& index)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    index = m_nextSession;
    m_nextSession = (m_nextSession + 1) % m_sessionCount;
    return m_strands[static_cast<std::size_t>(index)];
}

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    std::string error;
    boost::shared_ptr<AdapterKCBP_Trade> adapter = AdapterKCBP_Trade::create(params, error);
    if (!adapter) {
        std::fprintf(stderr, "adapter %s not created: %s\n", params.m_adapterID.c_str(), error.c_str());
        std::fflush(stderr);
    }
    return adapter;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
