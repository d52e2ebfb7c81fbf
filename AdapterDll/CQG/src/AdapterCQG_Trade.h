#pragma once

#include <QV/Base/Adapter/TradeAdapter.h>

#include <boost/asio/io_context_strand.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class CCQGThread;

// Futures trading through the CQG API control. start makes the control's thread (CCQGThread),
// on which the dialog makes and starts the control; the login answer follows once every
// account's positions have loaded. Requests are handed to the control's thread and awaited
// with a limit; answers and reports reach the host one at a time on the adapter's strand.
// start, stop, join and the requests: any host thread, never from one of the adapter's slots.
// A stop is final: when it returns, nothing of its run reaches the host any more.
class AdapterCQG_Trade : public TradeAdapter {
public:
    explicit AdapterCQG_Trade(const AdapterParams& params);
    ~AdapterCQG_Trade() override;

    int start() override;
    int stop() override;
    int join() override;

    int reqOrderInsert(const OrderInsert* req, int requestId) override;
    int reqOrderCancel(const OrderCancel* req, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;

    // How long a request waits for the control's thread (10 s unless a test shortens it), for
    // adapters made from now on.
    static void setDefaultCallTimeout(std::chrono::milliseconds timeout);

    // The dialog's answers, from the control's thread: raised later on the strand, unless the
    // run they belong to has been stopped by then.
    void postConnected();
    void postDisconnected();
    void postLogin(const UserLoginRsp& rsp, const RspInfo& info);
    void postLogout(const UserLogoutRsp& rsp, const RspInfo& info);
    void postOrderRtn(const OrderRtn& rtn);
    void postTradeRtn(const TradeRtn& rtn);
    void postQryOrder(const OrderQryRsp* rsp, const RspInfo& info, bool last);

private:
    int status() const;
    void setStatus(int status);
    // Posts a raise of the given run to the strand.
    void post(uint64_t run, std::function<void()> raise);
    // Waits until everything posted so far has been raised (not when called on the strand).
    void drain();

    std::chrono::milliseconds m_callTimeout;
    boost::shared_ptr<Rpc::RpcEngine> m_rpcEngine;
    boost::shared_ptr<boost::asio::io_context::strand> m_strand;
    std::unique_ptr<CCQGThread> m_pThrdCQG;
    std::vector<AccountQryRsp> m_accountResults;
    std::vector<PositionQryRsp> m_positionResults;
    std::vector<TradeQryRsp> m_tradeResults;
    // Advanced by every start and stop: a raise posted by an earlier run finds another number.
    std::atomic<uint64_t> m_run{0};
    std::mutex m_stopMutex;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
