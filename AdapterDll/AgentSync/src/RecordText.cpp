#include "RecordText.h"

#include <QV/Agent/SyncDocuments.h>

namespace QV {
namespace Base {
namespace Adapter {

// The text form follows the members as the documents carry them, which is the records'
// declaration order; the descriptions leave out what the text must not hold.
#define QV_RECORD_TEXT(Type, Desc) \
    std::string toString(const Type& r) { return toText(syncRecordDesc(SyncRecord::Desc), &r); }

QV_RECORD_TEXT(InstrumentKey, InstrumentKey)
QV_RECORD_TEXT(ClientDevice, ClientDevice)
QV_RECORD_TEXT(UserInfo, UserInfo)
QV_RECORD_TEXT(OrderInsert, OrderInsertReduced)
QV_RECORD_TEXT(OrderRtn, OrderRtnEx)
QV_RECORD_TEXT(TradeRtn, TradeRtnEx)
QV_RECORD_TEXT(PositionStaticsEx, PositionStaticsEx)
QV_RECORD_TEXT(AccountQryRspEx, AccountQryRspEx)
QV_RECORD_TEXT(PositionQryRspEx, PositionQryRspEx)
QV_RECORD_TEXT(OrderQryRspEx, OrderQryRspEx)
QV_RECORD_TEXT(TradeQryRspEx, TradeQryRspEx)
QV_RECORD_TEXT(BankInfoQryRsp, BankInfoQryRsp)
QV_RECORD_TEXT(BankTransferRsp, BankTransferRsp)
QV_RECORD_TEXT(CollateralTransferRsp, CollateralTransferRsp)
QV_RECORD_TEXT(RepaymentRsp, RepaymentRsp)
QV_RECORD_TEXT(BankTransferQryRsp, BankTransferQryRsp)
QV_RECORD_TEXT(SettlementQryRsp, SettlementQryRsp)
QV_RECORD_TEXT(NewStockListQryRsp, NewStockListQryRsp)
QV_RECORD_TEXT(NewStockQuotaQryRsp, NewStockQuotaQryRsp)
QV_RECORD_TEXT(NewStockMatchQryRsp, NewStockMatchQryRsp)
QV_RECORD_TEXT(NewStockHitQryRsp, NewStockHitQryRsp)
QV_RECORD_TEXT(MaxBuyCountQryRsp, MaxBuyCountQryRsp)
QV_RECORD_TEXT(IPOListQryRspEx, IPOListQryRspEx)
QV_RECORD_TEXT(IPOApplyRspEx, IPOApplyRspEx)
QV_RECORD_TEXT(IPOCancelEx, IPOCancelEx)
QV_RECORD_TEXT(IPOOrderQryRspEx, IPOOrderQryRspEx)
QV_RECORD_TEXT(ChangePasswordRspEx, ChangePasswordRspEx)
QV_RECORD_TEXT(FundTransferRspEx, FundTransferRspEx)
QV_RECORD_TEXT(ReleaseHoldOrderRspEx, ReleaseHoldOrderRspEx)
QV_RECORD_TEXT(TransferSerialRspEx, TransferSerialRspEx)

#undef QV_RECORD_TEXT

} // namespace Adapter
} // namespace Base
} // namespace QV
