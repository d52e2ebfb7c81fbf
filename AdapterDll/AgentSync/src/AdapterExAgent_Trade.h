#pragma once

// The synchronous agent adapter: every TradeAdapterEx request it serves is one blocking RPC
// call to the remote trade agent named by the first "/tradeAddrs" entry
// ("tcp://host:port"); the answer comes back before the call returns. Requests from any
// host thread, also several at once; start and stop from the host's thread, never from a
// slot of the connection signals.

#include <QV/Agent/TradeAdapterExAgentApi.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class AdapterExAgent_Trade : public TradeAdapterEx {
public:
    explicit AdapterExAgent_Trade(const AdapterParams& params);
    ~AdapterExAgent_Trade() override;

    int start() override;
    int stop() override;
    int join() override;

    RspInfo login(UserInfo* user) override;
    RspInfo reqOrderInsert(OrderInsertEx* req) override;
    RspInfo reqOrderUpdate(OrderUpdateEx* req) override;
    RspInfo reqOrderCancel(OrderCancelEx* req) override;
    RspInfo reqQryOrder(OrderQryReqEx* req, std::list<OrderQryRspEx>& rows, bool& last) override;
    RspInfo reqQryTrade(TradeQryReqEx* req, std::list<TradeQryRspEx>& rows, bool& last) override;
    RspInfo reqQryPosition(PositionQryReqEx* req, std::list<PositionQryRspEx>& rows, bool& last) override;
    RspInfo reqQryPositionDetails(PositionQryReqEx* req, std::list<PositionDetailsQryRspEx>& rows, bool& last) override;
    RspInfo reqQryTradingAccount(AccountQryReqEx* req, std::list<AccountQryRspEx>& rows) override;
    RspInfo reqQryBankInfo(BankInfoQryReq* req, std::list<BankInfoQryRsp>& rows) override;
    RspInfo reqBankTransfer(BankTransferReq* req, BankTransferRsp& rsp) override;
    RspInfo reqQryBankTransfer(BankTransferQryReq* req, std::list<BankTransferQryRsp>& rows, bool& last) override;
    RspInfo reqQrySettlement(SettlementQryReq* req, std::list<SettlementQryRsp>& rows, bool& last) override;
    RspInfo reqQryDelivery(SettlementQryReq* req, std::list<SettlementQryRsp>& rows, bool& last) override;
    RspInfo reqQryNewStockList(NewStockListQryReq* req, std::list<NewStockListQryRsp>& rows) override;
    RspInfo reqQryNewStockQuota(NewStockQuotaQryReq* req, std::list<NewStockQuotaQryRsp>& rows) override;
    RspInfo reqQryNewStockMatch(NewStockMatchQryReq* req, std::list<NewStockMatchQryRsp>& rows) override;
    RspInfo reqQryNewStockHit(NewStockHitQryReq* req, std::list<NewStockHitQryRsp>& rows) override;
    RspInfo reqCollateralTransfer(CollateralTransferReq* req, CollateralTransferRsp& rsp) override;
    RspInfo reqQryMaxBuyCount(MaxBuyCountQryReq* req, MaxBuyCountQryRsp& rsp) override;
    RspInfo reqRepayment(RepaymentReq* req, RepaymentRsp& rsp) override;
    RspInfo reqQryIPOList(IPOListQryReqEx* req, std::list<IPOListQryRspEx>& rows) override;
    RspInfo reqIPOApply(IPOApplyReqEx* req, IPOApplyRspEx& rsp) override;
    RspInfo reqIPOCancel(IPOCancelEx* req, IPOCancelEx& rsp) override;
    RspInfo reqQryIPOOrder(IPOOrderQryReqEx* req, std::list<IPOOrderQryRspEx>& rows) override;
    RspInfo reqChanggePassword(ChangePasswordReqEx* req, ChangePasswordRspEx& rsp) override;
    RspInfo reqFundTransfer(FundTransferReqEx* req, FundTransferRspEx& rsp) override;
    RspInfo reqQryTransferSerial(TransferSerialReqEx* req, std::list<TransferSerialRspEx>& rows) override;
    RspInfo reqReleaseHoldOrder(ReleaseHoldOrderReqEx* req, ReleaseHoldOrderRspEx& rsp) override;

    // The wait before each reconnection to the agent (the client's own 5 s unless set);
    // takes effect at the next start.
    void setReconnectDelay(std::chrono::milliseconds delay) { m_reconnectDelay = delay; }

    const std::string& agentHost() const { return m_host; }
    int agentPort() const { return m_port; }

private:
    void onRspFrontConnectedFun();
    void onRspFrontDisconnectedFun();
    void shutDown();
    boost::shared_ptr<TradeAdapterExAgentApi> api();
    // The result of a call: the RPC or reading error, or the agent's header.
    RspInfo outcome(const char* what, const bson::BSONObj& err, const RspInfo& header);

    template <class Wrapper, class Req>
    using Method = Wrapper (TradeAdapterExAgentApi::*)(const Req*, bson::BSONObj*);
    // The three kinds of forwarding: an order (nothing handed back), one answer record, and
    // a list of rows (with the last-page flag when `last` is given).
    template <class Wrapper, class Req>
    RspInfo forwardOrder(const char* op, Req* req, Method<Wrapper, Req> method, Wrapper* answer = nullptr);
    template <class Wrapper, class Req, class Rsp>
    RspInfo forwardRecord(const char* op, Req* req, Rsp& rsp, Method<Wrapper, Req> method);
    template <class Wrapper, class Req, class Row>
    RspInfo forwardList(const char* op, Req* req, std::list<Row>& rows, bool* last, Method<Wrapper, Req> method);

    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    std::string m_host;
    int m_port = 0;
    boost::shared_ptr<TradeAdapterExAgentApi> m_api;
    bool m_running = false;
    std::chrono::milliseconds m_timeout{60000};
    std::chrono::milliseconds m_reconnectDelay{0}; // 0: the client's own
    std::mutex m_apiMutex; // guards m_api for the request threads
};

} // namespace Adapter
} // namespace Base
} // namespace QV
