#pragma once

// The one-line text form of the answer records this adapter hands back, for its debug log:
// "m_member:value" pairs joined by ", " in member order, nested records inline without
// brackets. Doubles as the standard stream writes them (1e+06), flags as 1 and 0, texts up to
// their terminator. No password is ever written, nor the number lists of an IPO row, nor the
// user and account of a nested order. Any thread; the record is only read.

#include <QV/Base/Adapter/SyncTradeRecords.h>

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

std::string toString(const InstrumentKey& r);
std::string toString(const ClientDevice& r);
std::string toString(const UserInfo& r);
std::string toString(const OrderInsert& r);
std::string toString(const OrderRtn& r);
std::string toString(const TradeRtn& r);
std::string toString(const PositionStaticsEx& r);
std::string toString(const AccountQryRspEx& r);
std::string toString(const PositionQryRspEx& r);
std::string toString(const OrderQryRspEx& r);
std::string toString(const TradeQryRspEx& r);
std::string toString(const BankInfoQryRsp& r);
std::string toString(const BankTransferRsp& r);
std::string toString(const CollateralTransferRsp& r);
std::string toString(const RepaymentRsp& r);
std::string toString(const BankTransferQryRsp& r);
std::string toString(const SettlementQryRsp& r);
std::string toString(const NewStockListQryRsp& r);
std::string toString(const NewStockQuotaQryRsp& r);
std::string toString(const NewStockMatchQryRsp& r);
std::string toString(const NewStockHitQryRsp& r);
std::string toString(const MaxBuyCountQryRsp& r);
std::string toString(const IPOListQryRspEx& r);
std::string toString(const IPOApplyRspEx& r);
std::string toString(const IPOCancelEx& r);
std::string toString(const IPOOrderQryRspEx& r);
std::string toString(const ChangePasswordRspEx& r);
std::string toString(const FundTransferRspEx& r);
std::string toString(const ReleaseHoldOrderRspEx& r);
std::string toString(const TransferSerialRspEx& r);

} // namespace Adapter
} // namespace Base
} // namespace QV
