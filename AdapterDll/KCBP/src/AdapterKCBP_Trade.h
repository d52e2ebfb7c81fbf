#pragma once

#include "KCBPOrderTracker.h"

#include <QV/Base/Adapter/TradeAdapter.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class KCBPSession;
class KCBPRefMap;

// The KCBP trade adapter: a query session that serves every query (and the orders when fewer
// than two sessions are configured) and a pool of sessions that serve orders round robin on
// their own strands; an order tracker polls entered orders into order and fill reports.
// Requests: any thread. Answers are raised one at a time from the adapter's callback strand
// (the connected signal of a successful start excepted: the caller's thread). Destroy it from
// the host's thread, never from one of its slots.
class AdapterKCBP_Trade : public TradeAdapter, public boost::enable_shared_from_this<AdapterKCBP_Trade> {
public:
    // Null (the reason in `error`) for a session count below 0.
    static boost::shared_ptr<AdapterKCBP_Trade> create(const AdapterParams& params, std::string& error);
    ~AdapterKCBP_Trade() override;

    int start() override;
    int stop() override;
    int join() override;
    int reqOrderInsert(const OrderInsert* order, int requestId) override;
    int reqOrderCancel(const OrderCancel* cancel, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;

    // Tests: the tracker's clock, poll spacing and timer period; the sessions' time-out (before start).
    void setTrackerTiming(KCBPOrderTracker::Clock clock, int64_t spacingMs, int periodMs);
    void setSessionTimeoutSeconds(int seconds);
    std::size_t pendingOrders() const { return m_tracker.size(); }
    int sessionCount() const { return m_sessionCount; }
    int engineThreads() const;

private:
    explicit AdapterKCBP_Trade(const AdapterParams& params);
    void init();
    // Each strand has a queue of its own: the io_context's classic strands share a fixed set of
    // queues picked by hash, so two sessions could land in one and serve orders one at a time.
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
    Strand pickStrand(int& index);
    void stopSessions();
    void reportLogin(int errorID, const std::string& message, bool success);
    void handleInsert(const std::shared_ptr<KCBPSession>& session, const std::shared_ptr<OrderInsert>& order,
                      bool pooled, int requestId);
    void handleCancel(const std::shared_ptr<KCBPSession>& session, const std::shared_ptr<OrderCancel>& cancel,
                      bool pooled, int requestId);
    void trackOrders();
    void armTimer();
    void pollOne(const std::shared_ptr<KCBPSession>& session, const std::shared_ptr<OrderInsertStatus>& entry);
    // Looks for an order of unknown outcome among the day's orders by its own fields: 1 found
    // (its number in `orderNo`), 0 not found or not told apart, -1 the book could not be read.
    int findOnBook(const std::shared_ptr<KCBPSession>& session, const OrderInsert& order, std::string& orderNo);
    void raise(std::function<void(AdapterKCBP_Trade&)> signal);
    // Raises a query's answer: one per row (isLast on the last), or one with no row; a failed
    // query one with no row and the session's error. 0 in every case.
    template <class Row, class Emit>
    int answerRows(const RspInfo& result, std::list<Row>& rows, int requestId, bool copyResult, Emit emit);

    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    std::unique_ptr<Strand> m_callbackStrand; // strands end before their engine
    std::unique_ptr<boost::asio::steady_timer> m_timer;
    KCBPOrderTracker m_tracker;
    std::shared_ptr<KCBPRefMap> m_refs;
    std::shared_ptr<KCBPSession> m_qrySession;
    std::vector<std::shared_ptr<KCBPSession>> m_sessions;
    std::vector<Strand> m_strands;
    int m_nextSession = 0;
    int m_sessionCount = 0;
    int m_sessionTimeout = 10;
    std::atomic<int> m_timerPeriodMs{20};
    std::atomic<bool> m_closing{false};
    // Entries on their way, by their fields: an order alike found on the book meanwhile may
    // be theirs, so it is not taken for an order of unknown outcome.
    std::mutex m_flightMutex;
    std::multiset<std::string> m_inFlight;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
