#pragma once

#include <QV/Base/Adapter/Adapter.h>
#include <QV/Base/Adapter/SyncTradeRecords.h>

#include <boost/shared_ptr.hpp>

#include <list>

namespace QV {
namespace Base {
namespace Adapter {

// A synchronous trade adapter: every operation returns its whole answer on the calling thread,
// as an RspInfo (m_errorID 0 for success) plus the rows or the answer record it fills. "last" is
// set true when the rows returned are the last ones. An operation the plug-in does not support
// answers m_errorID -1, "not support", and touches none of its arguments.
class QV_ADAPTER_API TradeAdapterEx : public Adapter {
public:
    // Defined by each synchronous trade plug-in and exported as "createTradeAdapterEx".
    QV_ADAPTER_CREATOR static boost::shared_ptr<TradeAdapterEx> createTradeAdapterEx(const AdapterParams& params);

    ~TradeAdapterEx() override;

    virtual int join() = 0;

    virtual RspInfo login(UserInfo* user);
    virtual RspInfo reqOrderInsert(OrderInsertEx* req);
    virtual RspInfo reqOrderUpdate(OrderUpdateEx* req);
    virtual RspInfo reqOrderCancel(OrderCancelEx* req);
    virtual RspInfo reqQryOrder(OrderQryReqEx* req, std::list<OrderQryRspEx>& rows, bool& last);
    virtual RspInfo reqQryTrade(TradeQryReqEx* req, std::list<TradeQryRspEx>& rows, bool& last);
    virtual RspInfo reqQryPosition(PositionQryReqEx* req, std::list<PositionQryRspEx>& rows, bool& last);
    virtual RspInfo reqQryPositionDetails(PositionQryReqEx* req, std::list<PositionDetailsQryRspEx>& rows, bool& last);
    virtual RspInfo reqQryTradingAccount(AccountQryReqEx* req, std::list<AccountQryRspEx>& rows);
    virtual RspInfo reqQryBankInfo(BankInfoQryReq* req, std::list<BankInfoQryRsp>& rows);
    virtual RspInfo reqBankTransfer(BankTransferReq* req, BankTransferRsp& rsp);
    virtual RspInfo reqQryBankTransfer(BankTransferQryReq* req, std::list<BankTransferQryRsp>& rows, bool& last);
    virtual RspInfo reqQrySettlement(SettlementQryReq* req, std::list<SettlementQryRsp>& rows, bool& last);
    virtual RspInfo reqQryDelivery(SettlementQryReq* req, std::list<SettlementQryRsp>& rows, bool& last);
    virtual RspInfo reqQryNewStockList(NewStockListQryReq* req, std::list<NewStockListQryRsp>& rows);
    virtual RspInfo reqQryNewStockQuota(NewStockQuotaQryReq* req, std::list<NewStockQuotaQryRsp>& rows);
    virtual RspInfo reqQryNewStockMatch(NewStockMatchQryReq* req, std::list<NewStockMatchQryRsp>& rows);
    virtual RspInfo reqQryNewStockHit(NewStockHitQryReq* req, std::list<NewStockHitQryRsp>& rows);
    virtual RspInfo reqCollateralTransfer(CollateralTransferReq* req, CollateralTransferRsp& rsp);
    virtual RspInfo reqQryMaxBuyCount(MaxBuyCountQryReq* req, MaxBuyCountQryRsp& rsp);
    virtual RspInfo reqRepayment(RepaymentReq* req, RepaymentRsp& rsp);
    virtual RspInfo reqQryIPOList(IPOListQryReqEx* req, std::list<IPOListQryRspEx>& rows);
    virtual RspInfo reqIPOApply(IPOApplyReqEx* req, IPOApplyRspEx& rsp);
    virtual RspInfo reqIPOCancel(IPOCancelEx* req, IPOCancelEx& rsp);
    virtual RspInfo reqQryIPOOrder(IPOOrderQryReqEx* req, std::list<IPOOrderQryRspEx>& rows);
    virtual RspInfo reqChanggePassword(ChangePasswordReqEx* req, ChangePasswordRspEx& rsp);
    virtual RspInfo reqSetPassword(ChangePasswordReqEx* req, ChangePasswordRspEx& rsp);
    virtual RspInfo reqFundTransfer(FundTransferReqEx* req, FundTransferRspEx& rsp);
    virtual RspInfo reqQryTransferSerial(TransferSerialReqEx* req, std::list<TransferSerialRspEx>& rows);
    virtual RspInfo reqQryTransferInstrument(TransferInstrumentReqEx* req, std::list<TransferInstrumentRspEx>& rows);
    virtual RspInfo reqReleaseHoldOrder(ReleaseHoldOrderReqEx* req, ReleaseHoldOrderRspEx& rsp);
    virtual RspInfo reqQrySettlementAccount(SettlementAccountQryReqEx* req, std::list<SettlementAccountQryRspEx>& rows);
    virtual RspInfo reqIPOUpdate(IPOUpdateEx* req, IPOUpdateEx& rsp);
    virtual RspInfo reqConditionOrderInsert(ReqCondOrderInsertEx* req);
    virtual RspInfo reqConditionOrderUpdate(ReqCondOrderUpdateEx* req);
    virtual RspInfo reqConditionOrderCancel(ReqCondOrderCancelEx* req);
    virtual RspInfo reqQryConditionOrder(OrderQryReqEx* req, std::list<CondOrderQryRspEx>& rows, bool& last);
    virtual RspInfo reqStockLoanOrderInsert(ReqStockLoanOrderInsertEx* req);
    virtual RspInfo reqStockLoanOrderCancel(ReqStockLoanOrderCancelEx* req);
    virtual RspInfo reqQueryStockLoanOrder(ReqQueryStockLoanOrderEx* req, std::list<StockLoanOrder>& rows, bool& last);
    virtual RspInfo reqQueryStockLoanTrade(ReqQueryStockLoanTradeEx* req, std::list<StockLoanTrade>& rows, bool& last);
    virtual RspInfo reqQueryStockLoanPosition(ReqQueryStockLoanPositionEx* req, std::list<StockLoanPosition>& rows, bool& last);

    boost::signals2::signal<void()> sigFrontConnected;
    boost::signals2::signal<void(int)> sigFrontDisconnected; // reason

protected:
    explicit TradeAdapterEx(const AdapterParams& params);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
