#pragma once

#include "OrderRefMap.h"

#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/sdk/tap/iTapTradeAPI.h>

#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

// A futures trade adapter over the TAP trade API. start connects and logs in (doInit) and,
// after a failed attempt or a lost link, tries again every retry interval until stop. Requests
// are sent only while READY (2); answers come on the base's signals from the API's threads,
// order and query answers with the request id of the request they answer.
// start, stop, join and the requests: any host thread, never from one of the adapter's slots.
class AdapterTap_Trade : public ITapTrade::ITapTradeAPINotify, public TradeAdapter {
public:
    explicit AdapterTap_Trade(const AdapterParams& params);
    ~AdapterTap_Trade() override;

    int start() override;
    int stop() override;
    int join() override;

    int reqQryInstrument(const InstrumentQryReq* req, int requestId) override;
    int reqOrderInsert(const OrderInsert* req, int requestId) override;
    int reqOrderCancel(const OrderCancel* req, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;
    int reqQryExchange(const ExchangeReq* req, int requestId) override;
    int reqQryCurrency(const CurrencyReq* req, int requestId) override;

    // One connection attempt; the retry timer's handler. Any engine thread or start's caller.
    int doInit(const boost::system::error_code& ec);

    // The retry interval of adapters made from now on (5 s unless a test shortens it).
    static void setDefaultRetryInterval(std::chrono::milliseconds interval);

    // API callbacks: the API's threads.
    void OnConnect() override;
    void OnRspLogin(ITapTrade::TAPIINT32 errorCode, const ITapTrade::TapAPITradeLoginRspInfo* info) override;
    void OnAPIReady() override;
    void OnDisconnect(ITapTrade::TAPIINT32 reasonCode) override;
    void OnRspChangePassword(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode) override;
    void OnRspQryFund(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode, ITapTrade::TAPIYNFLAG isLast,
                      const ITapTrade::TapAPIFundData* info) override;
    void OnRspQryExchange(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode, ITapTrade::TAPIYNFLAG isLast,
                          const ITapTrade::TapAPIExchangeInfo* info) override;
    void OnRspQryCommodity(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode, ITapTrade::TAPIYNFLAG isLast,
                           const ITapTrade::TapAPICommodityInfo* info) override;
    void OnRspQryContract(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode, ITapTrade::TAPIYNFLAG isLast,
                          const ITapTrade::TapAPITradeContractInfo* info) override;
    void OnRspOrderAction(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode,
                          const ITapTrade::TapAPIOrderActionRsp* info) override;
    void OnRtnOrder(const ITapTrade::TapAPIOrderInfoNotice* info) override;
    void OnRspQryOrder(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode, ITapTrade::TAPIYNFLAG isLast,
                       const ITapTrade::TapAPIOrderInfo* info) override;
    void OnRspQryFill(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode, ITapTrade::TAPIYNFLAG isLast,
                      const ITapTrade::TapAPIFillInfo* info) override;
    void OnRtnFill(const ITapTrade::TapAPIFillInfo* info) override;
    void OnRspQryPosition(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode, ITapTrade::TAPIYNFLAG isLast,
                          const ITapTrade::TapAPIPositionInfo* info) override;
    void OnRspQryCurrency(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode, ITapTrade::TAPIYNFLAG isLast,
                          const ITapTrade::TapAPICurrencyInfo* info) override;
    void OnRspOrderLocalRemove(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode,
                               const ITapTrade::TapAPIOrderLocalRemoveRsp* info) override;
    void OnRspOrderLocalInput(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode,
                              const ITapTrade::TapAPIOrderInfo* info) override;
    void OnRspOrderLocalModify(ITapTrade::TAPIUINT32 sessionID, ITapTrade::TAPIINT32 errorCode,
                               const ITapTrade::TapAPIOrderInfo* info) override;

private:
    int doInit(const boost::system::error_code& ec, uint64_t generation);
    void scheduleRetry(uint64_t generation);
    int status() const;
    void setStatus(int status);
    // Moves from one status to another only if nothing changed it meanwhile.
    bool changeStatus(int from, int to);
    // Sends a request under the session lock and keeps its session ID with the request id, so
    // an answer that overtakes the return still finds it.
    template <class Send>
    int sendRequest(int requestId, Send send);
    // The request id of an answer's session; forgotten when `last`.
    int requestIdOf(ITapTrade::TAPIUINT32 sessionID, bool last);
    void fillLoginRsp(const ITapTrade::TapAPITradeLoginRspInfo& info, UserLoginRsp& rsp) const;

    std::chrono::milliseconds m_retryInterval;
    ITapTrade::TapAPITradeLoginRspInfo m_loginRsp{};
    ITapTrade::ITapTradeAPI* m_api = nullptr;
    OrderRefMap m_orderRefs;
    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    boost::shared_ptr<boost::asio::io_context::strand> m_strand;
    boost::shared_ptr<boost::asio::steady_timer> m_timer;

    // Advanced by every start and stop (under m_mutex): a retry or a disconnection handler of
    // an earlier run sees a different number and does nothing.
    std::atomic<uint64_t> m_generation{0};
    // The run that created m_api: its callbacks belong to that run, whatever stop did since.
    std::atomic<uint64_t> m_apiGeneration{0};
    std::mutex m_sessionMutex;
    std::unordered_map<ITapTrade::TAPIUINT32, int> m_sessions;
    std::mutex m_fillMutex;
    std::unordered_set<std::string> m_seenMatches;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
