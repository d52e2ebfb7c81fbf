#include "AdapterVE.h"

#include <VESim/DatabaseClaim.h>
#include <VESim/SimSetup.h>
#include <VESim/SqlTable.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

using namespace QV::AdapterDll::VESim;

namespace {

int adapterType(const std::string& type)
{
    if (type == "Future") return VEFuture;
    if (type == "Stock") return VEStock;
    if (type == "Margin") return VEMargin;
    return VENone;
}

RspInfo rspInfo(int requestId, int errorID, const std::string& message)
{
    RspInfo info{};
    info.m_requestID = requestId;
    info.m_errorID = errorID;
    setText(info.m_errorMsg, message);
    return info;
}

} // namespace

struct AdapterVE_Trade::Strands {
    boost::shared_ptr<Rpc::RpcEngine::Strand> req;
    boost::shared_ptr<Rpc::RpcEngine::Strand> login;
};

AdapterVE_Trade::AdapterVE_Trade(const AdapterParams& params)
    : TradeAdapter(params), m_adapterName(params.m_adapterID), m_adapterType(VENone), m_db(DbImpl::Layout::VE)
{
}

boost::shared_ptr<AdapterVE_Trade> AdapterVE_Trade::create(const AdapterParams& params, std::string& error)
{
    boost::shared_ptr<AdapterVE_Trade> adapter(new AdapterVE_Trade(params));
    if (adapter->init(error) != 0) return {};
    return adapter;
}

int AdapterVE_Trade::init(std::string& error)
{
    SimSettings settings;
    settings.adapterName = m_adapterName;
    settings.userID = m_params.m_userID;
    settings.investorID = m_params.m_investorID;
    settings.partial = PartialRule::RemainOneUnit;
    settings.keepDetails = true;
    settings.kind = adapterType(m_params.m_type);
    // The markets the queries list: orders elsewhere would be booked and never be seen.
    if (settings.kind == VEFuture)
        settings.markets = {Exchange::CZCE, Exchange::CFFEX, Exchange::DCE, Exchange::SHFE};
    else
        settings.markets = {Exchange::SSE, Exchange::SZSE};
    m_sim = std::make_unique<SimExchange>(settings, m_db);
    m_sim->setSession(m_frontID, m_sessionID);

    m_rpcEngine = boost::make_shared<Rpc::RpcEngine>();
    m_rpcEngine->init(0, 4);
    m_strands = std::make_unique<Strands>();
    m_strands->req = m_rpcEngine->createAppStrand();
    m_strands->login = m_rpcEngine->createAppStrand();

    // An adapter that cannot store what it books is not created: it would take orders and lose them.
    const std::string folder = workingFolder();
    if (openClaimedDatabase(m_db, folder + "/config/AdapterVE.db", m_adapterName, m_claim, error) != 0) {
        QV_LOG_ERROR("", "AdapterID %s: %s", m_adapterName.c_str(), error.c_str());
        return -1;
    }

    if (setUpSimulator(*m_sim, m_params.m_userProductInfo, folder, error) != 0) {
        QV_LOG_ERROR("", "AdapterID %s: %s", m_adapterName.c_str(), error.c_str());
        return -1;
    }

    QV_LOG_INFO("", "启动的adpater类型:%s", m_params.m_type.c_str());
    m_adapterType = adapterType(m_params.m_type);
    return 0;
}

AdapterVE_Trade::~AdapterVE_Trade()
{
    // Handlers use this object: finish what was accepted, then stop and join the threads
    // before any member goes.
    if (m_rpcEngine) {
        if (!m_joined) finishAccepted();
        m_rpcEngine->uninit();
    }
}

void AdapterVE_Trade::finishAccepted()
{
    // Every request that returned 0 is answered (and an order booked) before the threads end:
    // new requests are refused, and a marker queued behind the accepted ones is waited for.
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_joined = true;
    }
    if (!m_strands) return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    Task marker;
    marker.run = [done] { done->set_value(); };
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(std::move(marker));
        if (!m_drainPosted) {
            m_drainPosted = true;
            boost::asio::post(*m_strands->req, [this] { drain(); });
        }
    }
    if (finished.wait_for(m_finishLimit) == std::future_status::ready) return;
    // A request stuck (a database that does not answer) must not hold the host's exit for
    // ever: what has not started yet is refused, so the user sees that it was not booked.
    std::deque<Task> left;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        left.swap(m_queue);
    }
    QV_LOG_ERROR("", "AdapterID %s: stopped with %d requests unanswered", m_adapterName.c_str(),
                 static_cast<int>(left.size()));
    for (const Task& task : left) {
        if (!task.isOrder) continue;
        RspInfo info = rspInfo(task.requestId, -1, "not processed: the adapter stopped");
        sigOrderInsert(&task.order, &info);
    }
}

int AdapterVE_Trade::post(std::function<void()> work)
{
    Task task;
    task.run = std::move(work);
    return schedule(std::move(task));
}

int AdapterVE_Trade::schedule(Task task)
{
    bool postDrain;
    {
        // Checked under the queue's lock, so nothing accepted lands behind the end's marker.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_joined) return -1;
        m_queue.push_back(std::move(task));
        postDrain = !m_drainPosted;
        m_drainPosted = true;
    }
    if (postDrain) boost::asio::post(*m_strands->req, [this] { drain(); });
    return 0;
}

void AdapterVE_Trade::drain()
{
    constexpr std::size_t kMaxBatch = 512; // bounds how long the first order of a batch waits
    std::deque<Task> tasks;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        tasks.swap(m_queue);
        m_drainPosted = false;
    }
    // The strand's thread is a handler boundary: nothing may escape it, and one failing
    // request or slot must not take the others of the queue with it.
    auto guarded = [this](const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& e) {
            QV_LOG_ERROR("", "AdapterID %s: request failed: %s", m_adapterName.c_str(), e.what());
        } catch (...) {
            QV_LOG_ERROR("", "AdapterID %s: request failed", m_adapterName.c_str());
        }
    };
    for (std::size_t i = 0; i < tasks.size();) {
        if (!tasks[i].isOrder) {
            guarded(tasks[i++].run);
            continue;
        }
        std::vector<std::pair<std::size_t, SimResult>> done;
        const bool batch = m_sim->beginBatch() == 0;
        for (; i < tasks.size() && tasks[i].isOrder && done.size() < kMaxBatch; ++i) {
            const Task& task = tasks[i];
            SimResult failed; // what stands when the simulator throws
            failed.error = SimResult::Rejected;
            failed.message = "internal error";
            done.emplace_back(i, failed);
            guarded([&] { done.back().second = m_sim->placeOrder(task.order, task.status); });
        }
        bool stored = !batch;
        guarded([&] { stored = !batch || m_sim->commitBatch(); });
        for (auto& d : done) guarded([&] { answerOrder(tasks[d.first], d.second, stored); });
    }
}

void AdapterVE_Trade::answerOrder(const Task& task, SimResult& result, bool stored)
{
    if (result.error == SimResult::OK && !stored) {
        result.error = SimResult::Database;
        result.message = "database write failed";
    }
    if (result.error != SimResult::OK) {
        const int code = result.error >= SimResult::NoAccount ? result.error : -1;
        RspInfo info = rspInfo(task.requestId, code, result.message);
        sigOrderInsert(&task.order, &info);
        return;
    }
    sigOrderRtn(&result.report);
    if (result.traded) sigTradeRtn(&result.trade);
}

int AdapterVE_Trade::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_status != Initial || m_joined) return -1;
    m_status = Online;
    boost::asio::post(*m_strands->login, [this] {
        try {
            QV_LOG_ERROR("", "AdapterVE_Trade::rspFrontConnected()");
            sigConnected(std::string(), m_params.m_tradeAddrs);
            QV_LOG_ERROR("", "AdapterVE_Trade::rspUserLogin()");
            UserLoginRsp rsp{};
            rsp.m_tradingDay = m_sim->today();
            setText(rsp.m_loginTime, std::to_string(m_sim->now()));
            setText(rsp.m_brokerID, m_params.m_brokerID);
            setText(rsp.m_systemName, "VE_Trade");
            rsp.m_frontID = m_frontID;
            rsp.m_sessionID = m_sessionID;
            setText(rsp.m_maxOrderRef, std::to_string(m_maxOrderRef));
            RspInfo info{};
            sigUserLogin(&rsp, &info);
            // The orders of earlier days that the day roll ended are reported once, after the
            // login, from the request strand that owns the simulator.
            post([this] {
                for (const OrderRtn& report : m_sim->takeEndedOrders()) sigOrderRtn(&report);
            });
        } catch (...) {
            QV_LOG_ERROR("", "AdapterID %s: login failed", m_adapterName.c_str());
        }
    });
    return 0;
}

int AdapterVE_Trade::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_status = Initial;
    return 0;
}

int AdapterVE_Trade::join()
{
    // The worker threads end here, for good: a stopped adapter that is joined takes no more
    // work, and what it had accepted is answered first.
    if (m_status != Initial) return -1;
    if (m_joined) return 0;
    finishAccepted();
    m_rpcEngine->uninit();
    return 0;
}

int AdapterVE_Trade::reqOrderInsert(const OrderInsert* req, int requestId)
{
    if (req == nullptr) {
        QV_LOG_ERROR("", "receive a null OrderInsertReq");
        return -1;
    }
    const int status = m_sim->matchStatus(textOf(req->m_instrumentKey.m_instrumentID));
    if (status == 0) {
        QV_LOG_ERROR("", "call ReqOrderInsert fail");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Task task;
    task.isOrder = true;
    task.order = *req;
    task.status = status;
    task.requestId = requestId;
    return schedule(std::move(task));
}

int AdapterVE_Trade::reqOrderCancel(const OrderCancel* req, int requestId)
{
    if (req == nullptr) {
        QV_LOG_ERROR("", "receive a null OrderCancelReq");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    OrderCancel cancel = *req;
    return post([this, cancel, requestId] {
        SimResult result = m_sim->cancelOrder(textOf(cancel.m_orderSysID));
        if (result.error != SimResult::OK) {
            RspInfo info = rspInfo(requestId, -1, result.message);
            sigOrderCancel(&cancel, &info);
            return;
        }
        sigOrderRtn(&result.report);
    });
}

std::string AdapterVE_Trade::exchangeCondition() const
{
    return m_adapterType == VEFuture ? "exchangeID in (2,1,3,4)" : "exchangeID in (5,6)";
}

namespace {

// One answer per row, the last flagged; one empty answer when there is no row or the read
// failed (then with the error).
template <class Rsp, class Row, class Fill, class Signal>
void answerRows(int rc, const std::vector<Row>& rows, int requestId, const char* failure, Fill fill, Signal& signal)
{
    if (rc != 0) {
        RspInfo info = rspInfo(requestId, -1, failure);
        signal(nullptr, &info, true);
        return;
    }
    // No row is a success: the answer still carries an RspInfo, never a null one.
    RspInfo info = rspInfo(requestId, 0, std::string());
    if (rows.empty()) {
        signal(nullptr, &info, true);
        return;
    }
    Rsp rsp{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rsp = Rsp{};
        fill(rsp, rows[i]);
        signal(&rsp, &info, i + 1 == rows.size());
    }
}

} // namespace

void AdapterVE_Trade::rspQryOrder(int requestId)
{
    const std::string where = "tradingDay=? and accountID=? and " + exchangeCondition();
    QV_LOG_INFO("", "rspQryOrder cmd:%s", where.c_str());
    std::vector<OrderRow> rows;
    const int rc = m_db.selectInterOrderRtn(where, {m_sim->today(), m_params.m_investorID}, rows);
    if (rc != 0) QV_LOG_INFO("", "qry order failed");
    else QV_LOG_INFO("", "qry order count %d", static_cast<int>(rows.size()));
    answerRows<OrderQryRsp>(rc, rows, requestId, "qryorder database failed",
                            [](OrderQryRsp& rsp, const OrderRow& row) { rsp.m_orderRtn = row.rtn; }, sigQryOrder);
}

void AdapterVE_Trade::rspQryTrade(int requestId)
{
    const std::string where = "tradeDay=? and accountID=? and " + exchangeCondition();
    QV_LOG_INFO("", "rspQryTrade cmd:%s", where.c_str());
    std::vector<TradeRow> rows;
    const int rc = m_db.selectInterTradeRtn(where, {m_sim->today(), m_params.m_investorID}, rows);
    if (rc != 0) QV_LOG_INFO("", "qryTrade database failed");
    else QV_LOG_INFO("", "qryTrade count %d", static_cast<int>(rows.size()));
    answerRows<TradeQryRsp>(rc, rows, requestId, "qryTrade database failed",
                            [](TradeQryRsp& rsp, const TradeRow& row) { rsp.m_tradeRtn = row.rtn; }, sigQryTrade);
}

void AdapterVE_Trade::rspQryInvestorPosition(int requestId)
{
    const std::string where = "accountID=? and " + exchangeCondition();
    QV_LOG_INFO("", "rspQryInvestorPosition cmd %s", where.c_str());
    std::vector<PositionRow> rows;
    const int rc = m_db.selectPositionStatics(where, {m_params.m_investorID}, rows);
    if (rc != 0) QV_LOG_INFO("", "qry position failed");
    else QV_LOG_INFO("", "rspQryInvestorPosition count %d", static_cast<int>(rows.size()));
    answerRows<PositionQryRsp>(
        rc, rows, requestId, "qry position failed",
        [](PositionQryRsp& rsp, const PositionRow& row) { rsp.m_positionStatics = row.pos; }, sigQryPosition);
}

void AdapterVE_Trade::rspQryPositionDetails(int requestId)
{
    const std::string where = "accountID=? and exchangeID in (5,6) and position > 0";
    QV_LOG_INFO("", "rspQryPositionDetails cmd %s", where.c_str());
    std::vector<DetailRow> rows;
    const int rc = m_db.selectPositionDetail(where, {m_params.m_investorID}, rows);
    QV_LOG_INFO("", "rspQryPositionDetails count %d", static_cast<int>(rows.size()));
    answerRows<PositionDetailsQryRsp>(
        rc, rows, requestId, "qry position failed",
        [](PositionDetailsQryRsp& rsp, const DetailRow& row) { rsp.m_positionDetail = row.detail; },
        sigQryPositionDetails);
}

void AdapterVE_Trade::rspQryTradingAccount(int requestId)
{
    const AccountInfo* account = m_sim->account();
    if (account == nullptr) {
        RspInfo info = rspInfo(requestId, -1, "accountInfo is null");
        sigQryTradingAccount(nullptr, &info, true);
        return;
    }
    AccountQryRsp rsp{};
    rsp.m_accountInfo = *account;
    RspInfo info = rspInfo(requestId, 0, std::string());
    sigQryTradingAccount(&rsp, &info, true);
}

int AdapterVE_Trade::reqQryOrder(const OrderQryReq* req, int requestId)
{
    if (req == nullptr) {
        QV_LOG_ERROR("", "receive a null OrderQryReq");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return post([this, requestId] { rspQryOrder(requestId); });
}

int AdapterVE_Trade::reqQryTrade(const TradeQryReq* req, int requestId)
{
    if (req == nullptr) {
        QV_LOG_ERROR("", "receive a null TradeQryReq");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return post([this, requestId] { rspQryTrade(requestId); });
}

int AdapterVE_Trade::reqQryPosition(const PositionQryReq* req, int requestId)
{
    if (req == nullptr) {
        QV_LOG_ERROR("", "receive a null PositionQryReq");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return post([this, requestId] { rspQryInvestorPosition(requestId); });
}

int AdapterVE_Trade::reqQryPositionDetails(const PositionDetailsQryReq* req, int requestId)
{
    if (req == nullptr) {
        QV_LOG_ERROR("", "receive a null PositionDetailsQryReq");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return post([this, requestId] { rspQryPositionDetails(requestId); });
}

int AdapterVE_Trade::reqQryTradingAccount(const AccountQryReq* req, int requestId)
{
    if (req == nullptr) {
        QV_LOG_ERROR("", "receive a null AccountQryReq");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return post([this, requestId] { rspQryTradingAccount(requestId); });
}

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    std::string error;
    boost::shared_ptr<AdapterVE_Trade> adapter = AdapterVE_Trade::create(params, error);
    if (!adapter) {
        std::fprintf(stderr, "adapter %s not created: %s\n", params.m_adapterID.c_str(), error.c_str());
        std::fflush(stderr);
    }
    return adapter;
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &QV::Base::Adapter::TradeAdapter::createTradeAdapter)
