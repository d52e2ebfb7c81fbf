#pragma once

#include "iAsiaOrder.h"
#include "iAsiaReaders.h"
#include "iAsiaTiming.h"

#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

class iAsiaAPI;
class iAsiaPUSH;
class iAsiaChannel;

// The trade adapter of an iAsia broker system: two TCP channels of TAB-separated lines, a
// request channel (sign-on, login, orders, cancels, queries) and a push channel (order status
// pushes). Requests: any thread. Answers and reports are raised on one strand of the
// adapter's engine, in arrival order. Channel callbacks carry the run (one start to its stop)
// they belong to; a stop is final for its run: when stop returns no callback of it runs.
class AdapteriAsia_Trade : public TradeAdapter {
public:
    enum Status : int { STOPPED = 0, STARTING = 1, READY = 2, CLOSING = 3 };

    explicit AdapteriAsia_Trade(const AdapterParams& params, iAsiaTiming timing = iAsiaTiming{});
    ~AdapteriAsia_Trade() override;

    // Any thread.
    int start() override;
    int stop() override;
    int join() override;

    int reqOrderInsert(const OrderInsert* req, int requestId) override;
    int reqOrderCancel(const OrderCancel* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;

    int status() const { return m_state.load(); }
    const std::string& apiHost() const { return m_apiHost; }
    int apiPort() const { return m_apiPort; }
    const std::string& pushHost() const { return m_pushHost; }
    int pushPort() const { return m_pushPort; }
    const std::string& extraID() const { return m_extraID; }
    const iAsiaTiming& timing() const { return m_timing; }
    // Any thread: orders in the book, queries not yet ended.
    std::size_t bookSize() const;
    std::size_t openQueries() const;

    // --- called by the channels on network threads, with their run ---
    void apiConnected(unsigned run, const std::string& local, const std::string& peer);
    void channelDisconnected(unsigned run, const std::string& local, const std::string& peer,
                             const boost::system::error_code& ec);
    void sendSignOn(unsigned run, iAsiaChannel& channel);
    void apiLine(unsigned run, iAsiaChannel& channel, const std::vector<std::string>& f, const std::string& line);
    void pushLine(unsigned run, const std::vector<std::string>& f, const std::string& line);

    // The strand's handling of one order push (public for the fuzz target and the benchmark,
    // which drive it without a link; run 0 is the link-less run).
    void handlePush(const std::vector<std::string>& f);
    // The strand's handling of one request-channel answer whose f0 is the line tag.
    void handleAnswer(const std::vector<std::string>& f);
    // Enters an order in the book as a sent order (fuzz target and benchmark).
    void enterOrder(const OrderInsert& order, const std::string& sysID = std::string());

private:
    enum QueryKind { None = 0, Funds = 1, Positions = 2, Orders = 3, Trades = 4 };
    struct Query {
        int kind = None;
        bool flowing = true; // rows go at once until a start line holds the first one back
        std::shared_ptr<OrderQryRsp> heldOrder;
        std::shared_ptr<TradeQryRsp> heldTrade;
        std::shared_ptr<PositionQryRsp> heldPosition;
        bool moneySent = false;
        std::shared_ptr<boost::asio::steady_timer> timer;
        std::shared_ptr<boost::asio::steady_timer> pause;
    };

    void setState(int status);
    bool current(unsigned run) const { return run != 0 && run == m_run.load(); }
    // Posts `task` to the strand; it runs only while `run` is still the current run.
    void post(unsigned run, std::function<void()> task);
    // Posts a task that runs whatever the run (answers a stop gives).
    void postFinal(std::function<void()> task);
    boost::shared_ptr<iAsiaAPI> api() const;
    bool sendRequest(const std::vector<std::string>& fields, int passwordField = -1);
    std::string passwordField() const;
    std::shared_ptr<RspInfo> info(int requestId, int errorId, const std::string& message) const;

    int beginQuery(int kind, int requestId, const char* name, const std::vector<std::string>& fields);
    void queryTimedOut(unsigned run, int requestId);
    void failQueries(const std::string& message, bool final);
    void raiseQueryEnd(int kind, const Query& q, const std::shared_ptr<RspInfo>& info);
    void sendMoney(unsigned run, int requestId);
    void loginRefused(const std::string& user, const std::string& message);

    void answerFunds(const std::vector<std::string>& f, bool money);
    void answerRows(const std::vector<std::string>& f, int kind, int phase);
    void answerSysMsg(const std::vector<std::string>& f);
    void answerNew(const std::vector<std::string>& f);

    const iAsiaTiming m_timing;
    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    boost::shared_ptr<Rpc::RpcEngine::Strand> m_strand;
    std::string m_apiHost, m_pushHost, m_extraID, m_lineTag;
    int m_apiPort = 0, m_pushPort = 0;
    std::string m_table; // the password field's substitution table
    int m_passwordKey = 0;

    std::mutex m_lifeMutex; // start and stop
    std::atomic<int> m_state{STOPPED};
    std::atomic<unsigned> m_run{0};
    unsigned m_runs = 0;
    mutable std::mutex m_channelMutex;
    boost::shared_ptr<iAsiaAPI> m_api;
    boost::shared_ptr<iAsiaPUSH> m_push;

    mutable std::mutex m_orderMutex;
    std::map<std::string, iAsiaOrder> m_orders;

    mutable std::mutex m_queryMutex;
    std::map<int, Query> m_queries;
    iAsiaReaders::Rates m_rates; // the strand's
};

} // namespace Adapter
} // namespace Base
} // namespace QV
