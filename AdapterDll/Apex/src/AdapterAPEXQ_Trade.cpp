// AdapterAPEXQ_Trade: construction, start and stop, and the report strand.
#include "AdapterAPEXQ_Trade.h"

#include "APEXQCodes.h"
#include "APEXQPushRegistry.h"
#include "APEXQRowReaders.h"
#include "APEXQSession.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/sdk/fixapi/FixApi.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>

#include <future>

namespace QV {
namespace Base {
namespace Adapter {

using APEXQRowReaders::zeroed;

AdapterAPEXQ_Trade::AdapterAPEXQ_Trade(const AdapterParams& params, APEXQTiming timing)
    : TradeAdapter(params), m_timing(timing), m_engine(new Rpc::RpcEngine), m_sweep(m_engine->appIO())
{
    m_status = Initial;
    const int sessions = params.m_sessionCount > 0 ? params.m_sessionCount : 0;
    m_engine->init(0, sessions + 1);
    for (int i = 0; i < sessions; ++i) m_strands.push_back(m_engine->createAppStrand());
    m_rtnStrand = m_engine->createAppStrand();
    m_book = std::make_shared<APEXQOrderBook>(
        params.m_investorID, timing,
        [this](const std::shared_ptr<OrderRtn>& r) { post([this, r] { sigOrderRtn(r.get()); }); },
        [this](const std::shared_ptr<TradeRtn>& t) { post([this, t] { sigTradeRtn(t.get()); }); });
}

AdapterAPEXQ_Trade::~AdapterAPEXQ_Trade()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        closeRun();
    }
    // The engine's threads end before the members their tasks use.
    m_engine->uninit();
}

bool AdapterAPEXQ_Trade::isShReverseRepo(const std::string& instrumentID)
{
    return APEXQCodes::isShReverseRepo(instrumentID);
}

void AdapterAPEXQ_Trade::setState(int state)
{
    m_state = state;
    m_status = state == READY ? Online : state == STARTING ? Connected : Initial;
}

std::shared_ptr<const AdapterAPEXQ_Trade::Run> AdapterAPEXQ_Trade::currentRun() const
{
    std::lock_guard<std::mutex> lock(m_runMutex);
    return m_run;
}

void AdapterAPEXQ_Trade::post(std::function<void()> task)
{
    boost::asio::post(*m_rtnStrand, [task = std::move(task)] {
        try {
            task();
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kApexLog, "a slot of the Apex adapter raised: %s", e.what());
        } catch (...) {
            QV_LOG_ERROR(kApexLog, "a slot of the Apex adapter raised");
        }
    });
}

void AdapterAPEXQ_Trade::raiseLogin(int errorId, const std::string& message, const std::shared_ptr<UserLoginRsp>& rsp)
{
    auto info = std::make_shared<RspInfo>(zeroed<RspInfo>());
    info->m_errorID = errorId;
    setText(info->m_errorMsg, message);
    post([this, rsp, info] { sigUserLogin(rsp.get(), info.get()); });
}

int AdapterAPEXQ_Trade::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_state.load() != STOPPED) return 0;
    auto login = std::make_shared<UserLoginRsp>(zeroed<UserLoginRsp>());
    if (m_params.m_passwordT.size() >= FIX_ENCODE_BUFFER) {
        QV_LOG_ERROR(kApexLog, "the trade password is longer than %d characters", FIX_ENCODE_BUFFER - 1);
        raiseLogin(-1, "交易密码过长", login);
        return -1;
    }
    setState(STARTING);
    auto run = std::make_shared<Run>();
    run->id = ++m_runs;
    run->query = std::make_shared<APEXQSession>(m_params);
    const int r = run->query->start();
    post([this] { sigConnected(std::string(), std::string()); });
    auto fail = [&](const std::string& message) {
        APEXQPushRegistry::remove(run->query->connHandle());
        run->query->close();
        for (auto& s : run->orders) s->close();
        setState(STOPPED);
        raiseLogin(-1, message, login);
        return -1;
    };
    if (r < 0) {
        QV_LOG_ERROR(kApexLog, "qyr sesstion init fail");
        return fail("链接APEXQ失败");
    }
    // Registered before the subscription, so the first push finds this adapter.
    APEXQPushRegistry::add(run->query->connHandle(), m_book);
    if (run->query->subscribeRtn() < 0) {
        QV_LOG_ERROR(kApexLog, "qyr sesstion SubscribeRtn fail");
        return fail("订阅主推失败");
    }
    const int sessions = m_params.m_sessionCount;
    if (sessions >= 2) {
        for (int i = 0; i < sessions; ++i) {
            auto s = std::make_shared<APEXQSession>(m_params);
            run->orders.push_back(s);
            if (s->start() < 0) {
                QV_LOG_ERROR(kApexLog, "%d sesstion init fail ,total %d", i, sessions);
                return fail("登陆失败");
            }
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_runMutex);
        m_run = run;
    }
    const unsigned id = run->id;
    boost::asio::post(*m_rtnStrand, [this, id] {
        m_sweepRun = id;
        scheduleSweep(id);
    });
    m_nextSession = 0;
    setState(READY);

    setText(login->m_userID, m_params.m_investorID);
    setText(login->m_accountID, m_params.m_investorID);
    setText(login->m_brokerID, m_params.m_brokerID);
    const Common::UTC now;
    login->m_tradingDay = static_cast<int32_t>(APEXQCodes::leadingNumber(now.toBeiJing1().substr(0, 8)));
    const std::string clock = now.toBeiJing().size() >= 19 ? now.toBeiJing().substr(11, 8) : std::string();
    setText(login->m_loginTime, clock);
    setText(login->m_systemName, clock);
    raiseLogin(0, "登陆成功", login);
    return 0;
}

void AdapterAPEXQ_Trade::scheduleSweep(unsigned run)
{
    m_sweep.expires_after(m_timing.sweepInterval);
    m_sweep.async_wait(boost::asio::bind_executor(*m_rtnStrand, [this, run](const boost::system::error_code& ec) {
        if (ec || run != m_sweepRun) return;
        m_book->onTimer();
        scheduleSweep(run);
    }));
}

void AdapterAPEXQ_Trade::drain(Rpc::RpcEngine::Strand& strand)
{
    if (strand.running_in_this_thread()) return;
    auto done = std::make_shared<std::promise<void>>();
    boost::asio::post(strand, [done] { done->set_value(); });
    if (done->get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        QV_LOG_WARN(kApexLog, "Apex adapter: a strand did not drain within 60 s");
}

void AdapterAPEXQ_Trade::closeRun()
{
    if (m_state.load() != STOPPED) setState(CLOSING);
    std::shared_ptr<const Run> run;
    {
        std::lock_guard<std::mutex> guard(m_runMutex);
        run.swap(m_run);
    }
    if (run) {
        APEXQPushRegistry::remove(run->query->connHandle());
        // Closing a link wakes the requests that wait on it; the kit's thread of each link
        // has ended when its close returns, so no push of this run comes after.
        run->query->close();
        for (const auto& s : run->orders) s->close();
        // The order tasks of this run answer before stop returns.
        for (const auto& strand : m_strands) drain(*strand);
    }
    // The sweep timer belongs to the report strand.
    auto stopSweep = [this] {
        m_sweepRun = 0;
        m_sweep.cancel();
    };
    if (m_rtnStrand->running_in_this_thread()) {
        stopSweep();
    } else {
        boost::asio::post(*m_rtnStrand, stopSweep);
        drain(*m_rtnStrand);
    }
    setState(STOPPED);
}

int AdapterAPEXQ_Trade::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    closeRun();
    auto rsp = std::make_shared<UserLogoutRsp>(zeroed<UserLogoutRsp>());
    auto info = std::make_shared<RspInfo>(zeroed<RspInfo>());
    setText(info->m_errorMsg, "退出成功");
    post([this, rsp, info] { sigUserLogout(rsp.get(), info.get()); });
    QV_LOG_INFO(kApexLog, "Apex adapter stopped");
    return 0;
}

int AdapterAPEXQ_Trade::join() { return m_state.load() == READY ? 0 : -1; }

} // namespace Adapter
} // namespace Base
} // namespace QV
