#pragma once

#include "UfxApi.h"
#include "UfxEntrustMap.h"
#include "UfxSubCallback.h"

#include <QV/Base/Adapter/TradeAdapter.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <set>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

// The UFX trade adapter: one account, stocks or futures, on one UFX gateway. Requests are
// synchronous calls through UfxApi (any thread; they queue on its lock); pushes arrive on the
// kit's thread, which only queues their bytes for the strand, where they are read and matched;
// every answer and report is raised from one application strand in posting
// order. start and stop: the host's thread; the heartbeat's reconnection is serialised with
// them. Destroy it from the host's thread, never from one of its slots.
class AdapterUfx_Trade : public TradeAdapter {
public:
    explicit AdapterUfx_Trade(const AdapterParams& params);
    ~AdapterUfx_Trade() override;

    int start() override;
    int stop() override;
    int join() override;
    int reqOrderInsert(const OrderInsert* order, int requestId) override;
    int reqOrderCancel(const OrderCancel* cancel, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;

    // Tests: the heartbeat period (5 s; before start) and the calls' receive time-out (30 s; any time).
    void setHeartbeatInterval(std::chrono::milliseconds interval) { m_beatInterval = interval; }
    void setReceiveTimeoutMs(unsigned int ms) { m_ufx.setReceiveTimeoutMs(ms); }
    int apiType() const { return m_apiType; }
    int beats() const { return m_beats; }
    int reconnections() const { return m_reconnections; }
    std::size_t pendingOrders() { return m_pendingOrders.size(); }
    int engineThreads() const;

    bool isFinalEntrustState(char entrustState);

private:
    void readSettings();
    std::string checkSettings() const;
    int doConnectAndLogin();
    void doDisconnect(const CErrorInfo& reason);
    void armTimer();
    void daemon(const boost::system::error_code& ec);
    void onRecvSubscriber(const boost::shared_ptr<UfxSubscriber>& sub);
    void catchUp();
    boost::shared_ptr<OrderQryRsp> fromEntrustRow(const struct _32003_out& row, bool futures);
    void fromDealRow(const struct _33001_out& row, TradeQryRsp& rsp);
    // Pages of 33001: 0 all read, -1 a call failed or paging stalled, 1 the page limit.
    int queryDeals(const std::string& sysRef, int exchange, const std::string& code,
                   std::vector<boost::shared_ptr<struct _33001_out>>& rows, CErrorInfo& error);
    // The same paging with each page's answer handed to readPage (left on its dataset of rows,
    // at least one row) while the next page is on its way.
    int pageDeals(const std::string& sysRef, int exchange, const std::string& code,
                  const std::function<void(const boost::shared_ptr<RwIF2UnPacker>&)>& readPage, CErrorInfo& error);

    int reqOrderInsert_stk(const OrderInsert* order, int requestId);
    int reqOrderInsert_fut(const OrderInsert* order, int requestId);
    int insertOrder(const OrderInsert* order, int requestId, bool futures);
    int reqOrderCancel_stk(const OrderCancel* cancel, int requestId);
    int reqOrderCancel_fut(const OrderCancel* cancel, int requestId);
    int cancelOrder(const OrderCancel* cancel, int requestId, bool futures);
    // The entry record of an order, into a zeroed record.
    void fillUfxEntrust(const OrderInsert& order, UfxEntrust* entrust);

    // Applies an accepted push or caught-up row to the order's record and raises what it means.
    void applyOrderState(const boost::shared_ptr<OrderInsert>& order, const boost::shared_ptr<UfxEntrust>& entrust,
                         const UfxSubscriber& sub, bool draining = false);
    // Takes the gateway's entrust number for an entry whose outcome was unknown, so that its
    // reports carry it and it can be cancelled and caught up. Under the map's record mutex.
    void learnEntrustNo(OrderInsert& order, UfxEntrust& entrust, int entrustNo);
    // Applies the pushes held while the order's entry call was in flight, then lets pushes
    // through directly: the host hears the entry's answer before what followed it.
    void releaseHeldPushes(const boost::shared_ptr<OrderInsert>& order, const boost::shared_ptr<UfxEntrust>& entrust);

    // Runs the task on the adapter's strand after those posted before it. Tasks posted while
    // earlier ones wait go in the same hand-over: one strand handler (and one wake-up) per
    // burst, not per report.
    void post(std::function<void()> task);
    template <class Add>
    void enqueue(Add add);
    void raiseOrderInsertRsp(const boost::shared_ptr<OrderInsert>& order, const boost::shared_ptr<RspInfo>& info);
    void raiseOrderCancelRsp(const boost::shared_ptr<OrderCancel>& cancel, const boost::shared_ptr<RspInfo>& info);
    // Either or both, copied into the strand's queue in that order (sigOrderRtn first).
    void raiseReports(const OrderRtn* orderRtn, const TradeRtn* tradeRtn);
    // An accepted entry's info lines (formatted messages, written at the given place) and its
    // Submitting report, in one hand-over: the strand writes the lines, then raises the report,
    // and the caller's thread is spared the writing. False when the adapter is going (nothing queued).
    bool raiseAccepted(const OrderRtn& rtn, const std::string* lines, std::size_t count, const char* file,
                       const char* function, const int* lineNos);
    // A push's bytes from the kit's thread, read on the strand.
    void queuePush(const char* data, int length);

public:
    // Settings, read at start.
    std::string m_apiDesc;
    std::string m_userID;
    std::string m_password;
    std::string m_accountCode;
    std::string m_assetNoStk, m_combiNoStk;
    std::string m_assetNoFut, m_combiNoFutSpeculation, m_combiNoFutHedge;
    std::string m_subscribeName, m_appData;
    std::string m_tradeServer, m_pushServer;
    std::string m_marketNoFilterStk, m_marketNoFilterFut;
    // The terminal identification sent at login.
    std::string m_macAddress = "00-16-3E-5A-01-02";
    std::string m_ipAddress = "127.0.0.1";
    std::string m_authorizationId = "6F1C2A9B3D4E5F60718293A4B5C6D7E8";

private:
    std::atomic<int> m_apiType{0};
    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    std::unique_ptr<boost::asio::io_context::strand> m_strand;
    // The tasks waiting for the strand; shared with its handler, which outlives the adapter
    // when the adapter is destroyed from one of its own tasks.
    struct PostQueue;
    std::shared_ptr<PostQueue> m_postQueue;
    std::unique_ptr<boost::asio::steady_timer> m_daemonTimer;
    UfxApi m_ufx;
    UfxSubCallback m_subCallback;
    UfxEntrustMap m_pendingOrders;
    std::set<std::string> m_seenDeals; // under the map's record mutex
    std::map<std::string, std::vector<UfxSubscriber>> m_heldPushes; // by third_reff, same mutex
    std::set<std::string> m_entering;                               // entries in flight, same mutex
    // Entries whose outcome is unknown and whose entrust number is not known yet (same mutex):
    // the first push matched to one, or the catch-up's order query, names its number.
    std::set<std::string> m_unknownOutcome;
    std::atomic<int> m_holding{0}; // how many orders have pushes held (m_heldPushes' size)
    std::chrono::milliseconds m_beatInterval{5000};
    bool m_beating = false; // under m_mutex
    std::atomic<int> m_beats{0};
    std::atomic<int> m_reconnections{0};
    std::atomic<bool> m_closing{false};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
