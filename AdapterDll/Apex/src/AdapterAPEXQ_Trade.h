#pragma once

#include "APEXQOrderBook.h"
#include "APEXQTiming.h"

#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

class APEXQSession;

// The trade adapter of a broker's Apex system over the FixApi kit: a query session that logs
// in, carries the push subscription of the adapter's customer and runs the queries, and, with
// sessionCount 2 or more, as many order sessions, each with its own link and strand, that
// take order entries and cancels in turn. Every signal is raised on one report strand of the
// adapter's engine, in the order its task was queued. Each adapter keeps its own settings,
// order numbers and waiting reports, so several adapters (customers) share a process.
// A local reference names one order: a second entry under it is refused. An entry whose
// answer never came whole is answered with APEXQCodes::kOutcomeUnknown, never as failed: the
// order stays in the book under its reference and its reports, once one matches it, follow
// under that reference. A cancel without a whole answer is answered the same way: the order's
// report says whether it was carried out. Orders of markets other than Shanghai and Shenzhen
// are refused.
// start, stop and the requests: any thread (queries answer before they return).
class AdapterAPEXQ_Trade : public TradeAdapter {
public:
    enum Status : int { STOPPED = 0, STARTING = 1, READY = 2, CLOSING = 3 };

    explicit AdapterAPEXQ_Trade(const AdapterParams& params, APEXQTiming timing = APEXQTiming{});
    ~AdapterAPEXQ_Trade() override;

    int start() override;
    int stop() override;
    int join() override;

    int reqOrderInsert(const OrderInsert* req, int requestId) override;
    int reqOrderCancel(const OrderCancel* req, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;

    static bool isShReverseRepo(const std::string& instrumentID);

    int status() const { return m_state.load(); }
    int engineThreads() const { return m_engine->threadCount(); }
    const APEXQOrderBook& book() const { return *m_book; }

private:
    // The sessions of one start, until its stop.
    struct Run {
        unsigned id = 0;
        std::shared_ptr<APEXQSession> query;
        std::vector<std::shared_ptr<APEXQSession>> orders;
    };

    void setState(int state);
    std::shared_ptr<const Run> currentRun() const;
    // Queues a task on the report strand.
    void post(std::function<void()> task);
    bool ready(const void* req, const char* nullText) const;
    void raiseLogin(int errorId, const std::string& message, const std::shared_ptr<UserLoginRsp>& rsp);
    boost::shared_ptr<Rpc::RpcEngine::Strand> nextSession(int& index);
    void orderEntry(APEXQSession& session, const std::shared_ptr<OrderInsert>& order, int requestId);
    void cancelEntry(APEXQSession& session, const std::shared_ptr<OrderCancel>& cancel, int requestId);
    template <class Rsp>
    void raiseRows(std::vector<Rsp> rows, RspInfo rsp,
                   boost::signals2::signal<void(const Rsp*, const RspInfo*, bool)> TradeAdapter::*signal);
    void closeRun();
    void scheduleSweep(unsigned run);
    void drain(Rpc::RpcEngine::Strand& strand);

    const APEXQTiming m_timing;
    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    std::vector<boost::shared_ptr<Rpc::RpcEngine::Strand>> m_strands;
    boost::shared_ptr<Rpc::RpcEngine::Strand> m_rtnStrand;
    std::shared_ptr<APEXQOrderBook> m_book;
    boost::asio::steady_timer m_sweep; // the report strand's
    unsigned m_sweepRun = 0;           // the report strand's

    std::atomic<int> m_state{STOPPED};
    mutable std::mutex m_runMutex;
    std::shared_ptr<const Run> m_run;
    unsigned m_runs = 0;
    int m_nextSession = 0; // under m_mutex
};

} // namespace Adapter
} // namespace Base
} // namespace QV
