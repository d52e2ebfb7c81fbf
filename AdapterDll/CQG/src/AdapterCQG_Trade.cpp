#include "AdapterCQG_Trade.h"

#include "CCQGThread.h"
#include "CqgLog.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <condition_variable>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

constexpr int kStopped = 0;
constexpr int kReady = 2;
constexpr int kClosing = 3;

std::atomic<int64_t> g_callTimeoutMs{10000};

RspInfo rspInfo(int requestId, int errorID, const char* message)
{
    RspInfo info{};
    info.m_requestID = requestId;
    info.m_errorID = errorID;
    setText(info.m_errorMsg, message);
    return info;
}

} // namespace

void AdapterCQG_Trade::setDefaultCallTimeout(std::chrono::milliseconds timeout) { g_callTimeoutMs = timeout.count(); }

AdapterCQG_Trade::AdapterCQG_Trade(const AdapterParams& params)
    : TradeAdapter(params), m_callTimeout(std::chrono::milliseconds(g_callTimeoutMs.load()))
{
    m_rpcEngine = boost::make_shared<Rpc::RpcEngine>();
    m_rpcEngine->init(0, std::max(0, params.m_sessionCount) + 1);
    m_strand = m_rpcEngine->createAppStrand();
}

AdapterCQG_Trade::~AdapterCQG_Trade()
{
    stop();
    // Raises still queued hold this object: end them before the members go.
    m_rpcEngine->uninit();
    m_strand.reset();
    m_rpcEngine.reset();
}

int AdapterCQG_Trade::status() const { return __atomic_load_n(const_cast<const int32_t*>(&m_status), __ATOMIC_SEQ_CST); }
void AdapterCQG_Trade::setStatus(int s) { __atomic_store_n(const_cast<int32_t*>(&m_status), s, __ATOMIC_SEQ_CST); }

void AdapterCQG_Trade::post(uint64_t run, std::function<void()> raise)
{
    boost::asio::post(*m_strand, [this, run, raise] {
        if (run != m_run.load()) return; // its run was stopped meanwhile
        try {
            raise();
        } catch (const std::exception& e) {
            CQG_LOG_ERROR("a host slot threw %s", e.what());
        }
    });
}

void AdapterCQG_Trade::drain()
{
    if (m_strand->running_in_this_thread()) return;
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    boost::asio::post(*m_strand, [done] {
        std::lock_guard<std::mutex> lock(done->mutex);
        done->done = true;
        done->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->mutex);
    done->cv.wait_for(lock, std::chrono::seconds(30), [&] { return done->done; });
}

int AdapterCQG_Trade::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kStopped) return 0;
    const uint64_t run = ++m_run;
    auto thread = std::make_unique<CCQGThread>();
    thread->attachAdapter(this, m_params);
    if (!thread->run(m_callTimeout)) {
        thread->end();
        CQG_LOG_ERROR("Fatal Error: the CQG control could not be made");
        post(run, [this] {
            const UserLoginRsp rsp{};
            const RspInfo info = rspInfo(0, -1, "start CQG UI fail");
            sigUserLogin(&rsp, &info);
        });
        return -1;
    }
    m_pThrdCQG = std::move(thread);
    setStatus(kReady);
    return 0;
}

int AdapterCQG_Trade::stop()
{
    std::lock_guard<std::mutex> stopLock(m_stopMutex);
    std::unique_ptr<CCQGThread> thread;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_pThrdCQG) return 0;
        setStatus(kClosing);
        thread = std::move(m_pThrdCQG);
    }
    // Without the lock: requests meanwhile are refused by the status.
    thread->end();
    thread.reset();
    uint64_t run = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        setStatus(kStopped);
        run = ++m_run; // what the ended run still had on its way stays unsaid
    }
    post(run, [this] {
        const UserLogoutRsp rsp{};
        const RspInfo info = rspInfo(0, 0, "CQG Logout Success");
        sigUserLogout(&rsp, &info);
    });
    drain();
    return 0;
}

int AdapterCQG_Trade::join() { return status() == kReady ? 0 : -1; }

void AdapterCQG_Trade::postConnected()
{
    post(m_run.load(), [this] { sigConnected(std::string(), std::string()); });
}

void AdapterCQG_Trade::postDisconnected()
{
    post(m_run.load(), [this] { sigDisconnected(std::string(), std::string(), 0); });
}

void AdapterCQG_Trade::postLogin(const UserLoginRsp& rsp, const RspInfo& info)
{
    post(m_run.load(), [this, rsp, info] { sigUserLogin(&rsp, &info); });
}

void AdapterCQG_Trade::postLogout(const UserLogoutRsp& rsp, const RspInfo& info)
{
    post(m_run.load(), [this, rsp, info] { sigUserLogout(&rsp, &info); });
}

void AdapterCQG_Trade::postOrderRtn(const OrderRtn& rtn)
{
    post(m_run.load(), [this, rtn] { sigOrderRtn(&rtn); });
}

void AdapterCQG_Trade::postTradeRtn(const TradeRtn& rtn)
{
    post(m_run.load(), [this, rtn] { sigTradeRtn(&rtn); });
}

void AdapterCQG_Trade::postQryOrder(const OrderQryRsp* rsp, const RspInfo& info, bool last)
{
    const bool has = rsp != nullptr;
    const OrderQryRsp row = has ? *rsp : OrderQryRsp{};
    post(m_run.load(), [this, has, row, info, last] { sigQryOrder(has ? &row : nullptr, &info, last); });
}

int AdapterCQG_Trade::reqOrderInsert(const OrderInsert* req, int requestId)
{
    if (!req) {
        CQG_LOG_ERROR("receive a null OrderInsertReq");
        return -1;
    }
    const OrderInsert copy = *req;
    if (status() != kReady) {
        CQG_LOG_WARN("CQG adapter is not readdy ,can't reqOrderInsert ,AdapterStatus is %d", status());
        post(m_run.load(), [this, copy, requestId] {
            const RspInfo info = rspInfo(requestId, -1, "adapter is not ready");
            sigOrderInsert(&copy, &info);
        });
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_pThrdCQG) {
        CQG_LOG_ERROR("reqOrderInsert  m_pThrdCQG  is null");
        return -1;
    }
    CQGAPIDlg* dlg = &m_pThrdCQG->dialog();
    RspInfo info{};
    if (!m_pThrdCQG->call<RspInfo>([dlg, copy] { return dlg->insertCQGOrder(copy); }, info, m_callTimeout))
        info = rspInfo(0, -1, "the CQG control did not answer in time");
    info.m_requestID = requestId;
    if (info.m_errorID == 0) return 0;
    post(m_run.load(), [this, copy, info] { sigOrderInsert(&copy, &info); });
    return -1;
}

int AdapterCQG_Trade::reqOrderCancel(const OrderCancel* req, int requestId)
{
    if (!req) {
        CQG_LOG_ERROR("receive a null OrderCancelReq");
        return -1;
    }
    const OrderCancel copy = *req;
    if (status() != kReady) {
        CQG_LOG_WARN("CQG adapter is not readdy ,can't reqOrderCancel ,AdapterStatus is %d", status());
        post(m_run.load(), [this, copy, requestId] {
            const RspInfo info = rspInfo(requestId, -1, "adapter is not ready");
            sigOrderCancel(&copy, &info);
        });
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_pThrdCQG) {
        CQG_LOG_ERROR("reqOrderCancel m_pThrdCQG  is null");
        return -1;
    }
    CQGAPIDlg* dlg = &m_pThrdCQG->dialog();
    RspInfo info{};
    if (!m_pThrdCQG->call<RspInfo>([dlg, copy] { return dlg->cancelCQGOrder(copy); }, info, m_callTimeout))
        info = rspInfo(0, -1, "the CQG control did not answer in time");
    info.m_requestID = requestId;
    if (info.m_errorID == 0) return 0;
    post(m_run.load(), [this, copy, info] { sigOrderCancel(&copy, &info); });
    return 0;
}

int AdapterCQG_Trade::reqQryTradingAccount(const AccountQryReq* req, int requestId)
{
    if (!req) {
        CQG_LOG_ERROR("receive a null AccountQryReq");
        return -1;
    }
    if (status() != kReady) {
        CQG_LOG_ERROR("CQG adapter is not readdy ,can't reqQryTradingAccount ,AdapterStatus is %d", status());
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_accountResults.clear();
    if (!m_pThrdCQG) {
        CQG_LOG_ERROR("reqQryTradingAccount m_pThrdCQG  is null");
        return -1;
    }
    CQGAPIDlg* dlg = &m_pThrdCQG->dialog();
    using Answer = std::pair<RspInfo, std::vector<AccountQryRsp>>;
    Answer answer;
    if (!m_pThrdCQG->call<Answer>(
            [dlg] {
                Answer a;
                a.first = dlg->qryCQGNAV(a.second);
                return a;
            },
            answer, m_callTimeout))
        return -1;
    m_accountResults = answer.second;
    RspInfo info = answer.first;
    info.m_requestID = requestId;
    if (m_accountResults.empty()) return -1;
    const uint64_t run = m_run.load();
    for (std::size_t i = 0; i < m_accountResults.size(); ++i) {
        const AccountQryRsp row = m_accountResults[i];
        const bool last = i + 1 == m_accountResults.size();
        post(run, [this, row, info, last] {
            CQG_LOG_INFO("OnRspQryTradingAccountFun");
            sigQryTradingAccount(&row, &info, last);
        });
    }
    return 0;
}

int AdapterCQG_Trade::reqQryPosition(const PositionQryReq* req, int requestId)
{
    if (!req) {
        CQG_LOG_ERROR("receive a null PositionQryReq");
        return -1;
    }
    if (status() != kReady) {
        CQG_LOG_ERROR("CQG adapter is not readdy ,can't reqQryPosition ,AdapterStatus is %d", status());
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_positionResults.clear();
    if (!m_pThrdCQG) {
        CQG_LOG_ERROR("reqQryPosition m_pThrdCQG  is null");
        return -1;
    }
    CQGAPIDlg* dlg = &m_pThrdCQG->dialog();
    using Answer = std::pair<RspInfo, std::vector<PositionQryRsp>>;
    Answer answer;
    if (!m_pThrdCQG->call<Answer>(
            [dlg] {
                Answer a;
                a.first = dlg->qryCQGPosition(a.second);
                return a;
            },
            answer, m_callTimeout))
        return -1;
    m_positionResults = answer.second;
    RspInfo info = answer.first;
    info.m_requestID = requestId;
    const uint64_t run = m_run.load();
    if (m_positionResults.empty()) {
        post(run, [this, info] {
            CQG_LOG_INFO("OnRspQryInvestorPositionFun");
            sigQryPosition(nullptr, &info, true);
        });
        return 0;
    }
    for (std::size_t i = 0; i < m_positionResults.size(); ++i) {
        const PositionQryRsp row = m_positionResults[i];
        const bool last = i + 1 == m_positionResults.size();
        post(run, [this, row, info, last] {
            CQG_LOG_INFO("OnRspQryInvestorPositionFun");
            sigQryPosition(&row, &info, last);
        });
    }
    return 0;
}

int AdapterCQG_Trade::reqQryTrade(const TradeQryReq* req, int requestId)
{
    if (!req) {
        CQG_LOG_ERROR("receive a null TradeQryReq");
        return -1;
    }
    if (status() != kReady) {
        CQG_LOG_ERROR("CQG adapter is not readdy ,can't reqQryTrade ,AdapterStatus is %d", status());
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_tradeResults.clear();
    if (!m_pThrdCQG) {
        CQG_LOG_ERROR("reqQryTrade m_pThrdCQG  is null");
        return -1;
    }
    CQGAPIDlg* dlg = &m_pThrdCQG->dialog();
    using Answer = std::pair<RspInfo, std::vector<TradeQryRsp>>;
    Answer answer;
    if (!m_pThrdCQG->call<Answer>(
            [dlg] {
                Answer a;
                a.first = dlg->qryCQGTrade(a.second);
                return a;
            },
            answer, m_callTimeout))
        return -1;
    m_tradeResults = answer.second;
    RspInfo info = answer.first;
    info.m_requestID = requestId;
    const uint64_t run = m_run.load();
    if (m_tradeResults.empty()) {
        post(run, [this, info] { sigQryTrade(nullptr, &info, true); });
        return 0;
    }
    for (std::size_t i = 0; i < m_tradeResults.size(); ++i) {
        const TradeQryRsp row = m_tradeResults[i];
        const bool last = i + 1 == m_tradeResults.size();
        post(run, [this, row, info, last] { sigQryTrade(&row, &info, last); });
    }
    return 0;
}

int AdapterCQG_Trade::reqQryOrder(const OrderQryReq* req, int requestId)
{
    if (!req) {
        CQG_LOG_ERROR("receive a null OrderQryReq");
        return -1;
    }
    if (status() != kReady) {
        CQG_LOG_ERROR("CQG adapter is not readdy ,can't reqQryOrder ,AdapterStatus is %d", status());
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_pThrdCQG) {
        CQG_LOG_ERROR("reqQryOrder m_pThrdCQG  is null");
        return -1;
    }
    CQGAPIDlg* dlg = &m_pThrdCQG->dialog();
    long result = -1;
    if (!m_pThrdCQG->call<long>([dlg, requestId] { return dlg->qryCQGOrder(requestId); }, result, m_callTimeout))
        return -1;
    return static_cast<int>(result);
}

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    return boost::make_shared<AdapterCQG_Trade>(params);
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &QV::Base::Adapter::TradeAdapter::createTradeAdapter)

// Tests shorten how long the requests of the adapters they make next wait for the control.
extern "C" __attribute__((visibility("default"))) void QV_CQG_setCallTimeoutMs(int milliseconds)
{
    QV::Base::Adapter::AdapterCQG_Trade::setDefaultCallTimeout(std::chrono::milliseconds(milliseconds));
}
