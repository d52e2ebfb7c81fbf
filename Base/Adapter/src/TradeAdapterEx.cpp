#include <QV/Base/Adapter/TradeAdapterEx.h>

#include "NotSupported.h"

namespace QV {
namespace Base {
namespace Adapter {

TradeAdapterEx::TradeAdapterEx(const AdapterParams& params) : Adapter(params) {}

TradeAdapterEx::~TradeAdapterEx() = default;

RspInfo TradeAdapterEx::login(UserInfo*) { return notSupported(); }
RspInfo TradeAdapterEx::reqOrderInsert(OrderInsertEx*) { return notSupported(); }
RspInfo TradeAdapterEx::reqOrderUpdate(OrderUpdateEx*) { return notSupported(); }
RspInfo TradeAdapterEx::reqOrderCancel(OrderCancelEx*) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryOrder(OrderQryReqEx*, std::list<OrderQryRspEx>&, bool&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryTrade(TradeQryReqEx*, std::list<TradeQryRspEx>&, bool&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryPosition(PositionQryReqEx*, std::list<PositionQryRspEx>&, bool&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryPositionDetails(PositionQryReqEx*, std::list<PositionDetailsQryRspEx>&, bool&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryTradingAccount(AccountQryReqEx*, std::list<AccountQryRspEx>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryBankInfo(BankInfoQryReq*, std::list<BankInfoQryRsp>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqBankTransfer(BankTransferReq*, BankTransferRsp&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryBankTransfer(BankTransferQryReq*, std::list<BankTransferQryRsp>&, bool&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQrySettlement(SettlementQryReq*, std::list<SettlementQryRsp>&, bool&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryDelivery(SettlementQryReq*, std::list<SettlementQryRsp>&, bool&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryNewStockList(NewStockListQryReq*, std::list<NewStockListQryRsp>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryNewStockQuota(NewStockQuotaQryReq*, std::list<NewStockQuotaQryRsp>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryNewStockMatch(NewStockMatchQryReq*, std::list<NewStockMatchQryRsp>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryNewStockHit(NewStockHitQryReq*, std::list<NewStockHitQryRsp>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqCollateralTransfer(CollateralTransferReq*, CollateralTransferRsp&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryMaxBuyCount(MaxBuyCountQryReq*, MaxBuyCountQryRsp&) { return notSupported(); }
RspInfo TradeAdapterEx::reqRepayment(RepaymentReq*, RepaymentRsp&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryIPOList(IPOListQryReqEx*, std::list<IPOListQryRspEx>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqIPOApply(IPOApplyReqEx*, IPOApplyRspEx&) { return notSupported(); }
RspInfo TradeAdapterEx::reqIPOCancel(IPOCancelEx*, IPOCancelEx&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryIPOOrder(IPOOrderQryReqEx*, std::list<IPOOrderQryRspEx>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqChanggePassword(ChangePasswordReqEx*, ChangePasswordRspEx&) { return notSupported(); }
RspInfo TradeAdapterEx::reqSetPassword(ChangePasswordReqEx*, ChangePasswordRspEx&) { return notSupported(); }
RspInfo TradeAdapterEx::reqFundTransfer(FundTransferReqEx*, FundTransferRspEx&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryTransferSerial(TransferSerialReqEx*, std::list<TransferSerialRspEx>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryTransferInstrument(TransferInstrumentReqEx*, std::list<TransferInstrumentRspEx>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqReleaseHoldOrder(ReleaseHoldOrderReqEx*, ReleaseHoldOrderRspEx&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQrySettlementAccount(SettlementAccountQryReqEx*, std::list<SettlementAccountQryRspEx>&) { return notSupported(); }
RspInfo TradeAdapterEx::reqIPOUpdate(IPOUpdateEx*, IPOUpdateEx&) { return notSupported(); }
RspInfo TradeAdapterEx::reqConditionOrderInsert(ReqCondOrderInsertEx*) { return notSupported(); }
RspInfo TradeAdapterEx::reqConditionOrderUpdate(ReqCondOrderUpdateEx*) { return notSupported(); }
RspInfo TradeAdapterEx::reqConditionOrderCancel(ReqCondOrderCancelEx*) { return notSupported(); }
RspInfo TradeAdapterEx::reqQryConditionOrder(OrderQryReqEx*, std::list<CondOrderQryRspEx>&, bool&) { return notSupported(); }
RspInfo TradeAdapterEx::reqStockLoanOrderInsert(ReqStockLoanOrderInsertEx*) { return notSupported(); }
RspInfo TradeAdapterEx::reqStockLoanOrderCancel(ReqStockLoanOrderCancelEx*) { return notSupported(); }
RspInfo TradeAdapterEx::reqQueryStockLoanOrder(ReqQueryStockLoanOrderEx*, std::list<StockLoanOrder>&, bool&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQueryStockLoanTrade(ReqQueryStockLoanTradeEx*, std::list<StockLoanTrade>&, bool&) { return notSupported(); }
RspInfo TradeAdapterEx::reqQueryStockLoanPosition(ReqQueryStockLoanPositionEx*, std::list<StockLoanPosition>&, bool&) { return notSupported(); }

} // namespace Adapter
} // namespace Base
} // namespace QV
