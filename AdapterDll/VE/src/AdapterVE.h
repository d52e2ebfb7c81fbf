#pragma once

#include <VESim/DatabaseClaim.h>
#include <VESim/DbImpl.h>
#include <VESim/SimExchange.h>

#include <QV/Base/Adapter/TradeAdapter.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <memory>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

// A trade adapter that is its own exchange: the rules in "/userProductInfo" decide each order's
// outcome, the adapter fills it and books it in "config/AdapterVE.db" under the working folder.
// Requests (any thread) copy their record and queue the work on one request strand, so orders,
// cancels, queries and bookkeeping run one at a time; answers come on the base's signals from
// the adapter's threads. Destroy it from the host's thread, never from one of its slots.
class AdapterVE_Trade : public TradeAdapter {
public:
    // Null (with the reason in `error`) when the multiplier or price file is unreadable.
    static boost::shared_ptr<AdapterVE_Trade> create(const AdapterParams& params, std::string& error);
    ~AdapterVE_Trade() override;

    int start() override;
    int stop() override;
    int join() override;
    int reqOrderInsert(const OrderInsert* req, int requestId) override;
    int reqOrderCancel(const OrderCancel* req, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryPositionDetails(const PositionDetailsQryReq* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;

private:
    explicit AdapterVE_Trade(const AdapterParams& params);
    int init(std::string& error);
    // Requests wait in one queue that the request strand drains in order; consecutive orders
    // are stored in one transaction and answered once it committed.
    struct Task {
        bool isOrder = false;
        OrderInsert order{};
        int status = 0;
        int requestId = 0;
        std::function<void()> run;
    };
    int post(std::function<void()> work);
    int schedule(Task task);
    void drain();
    void finishAccepted();
    void answerOrder(const Task& task, QV::AdapterDll::VESim::SimResult& result, bool stored);
    std::string exchangeCondition() const;
    void rspQryOrder(int requestId);
    void rspQryTrade(int requestId);
    void rspQryInvestorPosition(int requestId);
    void rspQryPositionDetails(int requestId);
    void rspQryTradingAccount(int requestId);

    std::string m_adapterName;
    int m_adapterType;
    int m_frontID = 1;
    int m_sessionID = 1;
    int m_maxOrderRef = 1;
    std::atomic<bool> m_joined{false};
    std::mutex m_queueMutex;
    std::deque<Task> m_queue;
    bool m_drainPosted = false;
    // How long the end waits for accepted requests before it refuses those not yet started.
    std::chrono::milliseconds m_finishLimit{30000};
    std::unique_ptr<QV::AdapterDll::VESim::DatabaseClaim> m_claim; // outlives m_db
    QV::AdapterDll::VESim::DbImpl m_db;
    std::unique_ptr<QV::AdapterDll::VESim::SimExchange> m_sim;
    boost::shared_ptr<Rpc::RpcEngine> m_rpcEngine;
    struct Strands;
    std::unique_ptr<Strands> m_strands;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
