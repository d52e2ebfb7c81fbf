#include <QV/Base/Adapter/TradeRecords.h>

#include "NameTable.h"

namespace QV {
namespace Base {
namespace Adapter {

namespace {

const NameEntry<OrderStatus> kOrderStatus[] = {
    {OrderStatus::NA, "NA"},
    {OrderStatus::Submitting, "Submitting"},
    {OrderStatus::NoTradeQueueing, "NoTradeQueueing"},
    {OrderStatus::NoTradeNotQueueing, "NoTradeNotQueueing"},
    {OrderStatus::PartTradedQueueing, "PartTradedQueueing"},
    {OrderStatus::PartTradedNotQueueing, "PartTradedNotQueueing"},
    {OrderStatus::AllTraded, "AllTraded"},
    {OrderStatus::Canceled, "Canceled"},
    {OrderStatus::Error, "Error"},
    {OrderStatus::PartCanceled, "PartCanceled"},
    {OrderStatus::PartTradedCanceled, "PartTradedCanceled"},
    {OrderStatus::Expired, "Expired"},
    {OrderStatus::WaitingForApproval, "WaitingForApproval"},
    {OrderStatus::PendingCancel, "PendingCancel"},
};
const NameEntry<OffsetFlag> kOffsetFlag[] = {
    {OffsetFlag::NA, "NA"},
    {OffsetFlag::Open, "Open"},
    {OffsetFlag::Close, "Close"},
    {OffsetFlag::CloseToday, "CloseToday"},
    {OffsetFlag::CloseYesterday, "CloseYesterday"},
};
const NameEntry<HedgeFlag> kHedgeFlag[] = {
    {HedgeFlag::NA, "NA"},
    {HedgeFlag::Speculation, "Speculation"},
    {HedgeFlag::Arbitrage, "Arbitrage"},
    {HedgeFlag::Hedge, "Hedge"},
    {HedgeFlag::Collateral, "Collateral"},
    {HedgeFlag::Margin, "Margin"},
    {HedgeFlag::Short, "Short"},
    {HedgeFlag::SpecialShort, "SpecialShort"},
};
const NameEntry<Direction> kDirection[] = {
    {Direction::NA, "NA"},
    {Direction::Buy, "Buy"},
    {Direction::Sell, "Sell"},
    {Direction::ETFPur, "ETFPur"},
    {Direction::ETFRed, "ETFRed"},
    {Direction::OFPur, "OFPur"},
    {Direction::OFRed, "OFRed"},
    {Direction::SFSplit, "SFSplit"},
    {Direction::SFMerge, "SFMerge"},
    {Direction::CashIn, "CashIn"},
    {Direction::Short, "Short"},
    {Direction::Covered, "Covered"},
    {Direction::Lock, "Lock"},
    {Direction::Exercise, "Exercise"},
    {Direction::MarginTrade, "MarginTrade"},
    {Direction::RepayMargin, "RepayMargin"},
    {Direction::ShortSell, "ShortSell"},
    {Direction::RepayStock, "RepayStock"},
    {Direction::DirectRepayStock, "DirectRepayStock"},
    {Direction::CollateralBuy, "CollateralBuy"},
    {Direction::CollateralSell, "CollateralSell"},
};
const NameEntry<OrderType> kOrderType[] = {
    {OrderType::NA, "NA"},
    {OrderType::Market, "Market"},
    {OrderType::Limit, "Limit"},
    {OrderType::MarketStop, "MarketStop"},
    {OrderType::LimitStop, "LimitStop"},
    {OrderType::MarketAuction, "MarketAuction"},
    {OrderType::LimitAuction, "LimitAuction"},
    {OrderType::LimitEnhanced, "LimitEnhanced"},
    {OrderType::LimitSpecial, "LimitSpecial"},
};
const NameEntry<OrderAttr> kOrderAttr[] = {
    {OrderAttr::NA, "NA"},
    {OrderAttr::DAY, "DAY"},
    {OrderAttr::FAK, "FAK"},
    {OrderAttr::FAK5, "FAK5"},
    {OrderAttr::FOK, "FOK"},
    {OrderAttr::FOK5, "FOK5"},
    {OrderAttr::FollowedBestPrice, "FollowedBestPrice"},
    {OrderAttr::CounterBestPrice, "CounterBestPrice"},
    {OrderAttr::FAK5L, "FAK5L"},
    {OrderAttr::AtCrossing, "AtCrossing"},
    {OrderAttr::GTD, "GTD"},
    {OrderAttr::GTC, "GTC"},
};
const NameEntry<Currency> kCurrency[] = {
    {Currency::NA, "NA"},
    {Currency::CNY, "CNY"},
    {Currency::CNY, "RMB"}, // accepted by name as an alias of CNY
    {Currency::HKD, "HKD"},
    {Currency::USD, "USD"},
    {Currency::EUR, "EUR"},
    {Currency::JPY, "JPY"},
    {Currency::CAD, "CAD"},
    {Currency::SGD, "SGD"},
};
const NameEntry<PositionDirection> kPositionDirection[] = {
    {PositionDirection::NA, "NA"},
    {PositionDirection::Long, "Long"},
    {PositionDirection::Short, "Short"},
    {PositionDirection::Net, "Net"},
    {PositionDirection::Covered, "Covered"},
};
const NameEntry<CondType> kCondType[] = {
    {CondType::NA, "NA"},
    {CondType::UpTrigger, "UpTrigger"},
    {CondType::DownTrigger, "DownTrigger"},
    {CondType::StopLimit, "StopLimit"},
    {CondType::OCO, "OCO"},
    {CondType::TCLS, "TCLS"},
    {CondType::Time, "Time"},
    {CondType::Hold, "Hold"},
};
const NameEntry<CondOrderStatus> kCondOrderStatus[] = {
    {CondOrderStatus::NA, "NA"},
    {CondOrderStatus::Valid, "Valid"},
    {CondOrderStatus::Repeal, "Repeal"},
    {CondOrderStatus::Pending, "Pending"},
};
const NameEntry<BaseBusiness> kBaseBusiness[] = {
    {BaseBusiness::NA, "NA"},
    {BaseBusiness::Trading, "Trading"},
    {BaseBusiness::Fund, "Fund"},
};
const NameEntry<AccountKind> kAccountKind[] = {
    {AccountKind::NA, "NA"},
    {AccountKind::Margin, "Margin"},
    {AccountKind::Cash, "Cash"},
};
const NameEntry<TransferDirection> kTransferDirection[] = {
    {TransferDirection::NA, "NA"},
    {TransferDirection::In, "In"},
    {TransferDirection::Out, "Out"},
};
const NameEntry<IPOKind> kIPOKind[] = {
    {IPOKind::NA, "NA"},
    {IPOKind::Allot, "Allot"},
};
const NameEntry<BankCode> kBankCode[] = {
    {BankCode::NA, "NA"},
    {BankCode::ABC, "ABC"},
};
const NameEntry<TradeSide> kTradeSide[] = {
    {TradeSide::Equal, "Equal"},
    {TradeSide::Sell, "Sell"},
    {TradeSide::Buy, "Buy"},
};
const NameEntry<SecurityCategory> kSecurityCategory[] = {
    {SecurityCategory::NA, "NA"},
    {SecurityCategory::AG, "AG"},
    {SecurityCategory::BG, "BG"},
    {SecurityCategory::FUND, "FUND"},
    {SecurityCategory::BOND, "BOND"},
    {SecurityCategory::REPO, "REPO"},
};
const NameEntry<TradingSession> kTradingSession[] = {
    {TradingSession::NA, "NA"},
    {TradingSession::PreMarketTrading, "PreMarketTrading"},
    {TradingSession::IntradayTrading, "IntradayTrading"},
    {TradingSession::AfterHoursTrading, "AfterHoursTrading"},
};
const NameEntry<ResultCode> kResultCode[] = {
    {ResultCode::OK, "OK"},
    {ResultCode::NO_THIS_FUNCTION, "NO_THIS_FUNCTION"},
};

} // namespace

const char* toName(OrderStatus value) { return nameOf(kOrderStatus, value); }
OrderStatus toOrderStatus(const char* name) { return valueOf(kOrderStatus, name); }
const char* toName(OffsetFlag value) { return nameOf(kOffsetFlag, value); }
OffsetFlag toOffsetFlag(const char* name) { return valueOf(kOffsetFlag, name); }
const char* toName(HedgeFlag value) { return nameOf(kHedgeFlag, value); }
HedgeFlag toHedgeFlag(const char* name) { return valueOf(kHedgeFlag, name); }
const char* toName(Direction value) { return nameOf(kDirection, value); }
Direction toDirection(const char* name) { return valueOf(kDirection, name); }
const char* toName(OrderType value) { return nameOf(kOrderType, value); }
OrderType toOrderType(const char* name) { return valueOf(kOrderType, name); }
const char* toName(OrderAttr value) { return nameOf(kOrderAttr, value); }
OrderAttr toOrderAttr(const char* name) { return valueOf(kOrderAttr, name); }
const char* toName(Currency value) { return nameOf(kCurrency, value); }
Currency toCurrency(const char* name) { return valueOf(kCurrency, name); }
const char* toName(PositionDirection value) { return nameOf(kPositionDirection, value); }
PositionDirection toPositionDirection(const char* name) { return valueOf(kPositionDirection, name); }
const char* toName(CondType value) { return nameOf(kCondType, value); }
CondType toCondType(const char* name) { return valueOf(kCondType, name); }
const char* toName(CondOrderStatus value) { return nameOf(kCondOrderStatus, value); }
CondOrderStatus toCondOrderStatus(const char* name) { return valueOf(kCondOrderStatus, name); }
const char* toName(BaseBusiness value) { return nameOf(kBaseBusiness, value); }
BaseBusiness toBaseBusiness(const char* name) { return valueOf(kBaseBusiness, name); }
const char* toName(AccountKind value) { return nameOf(kAccountKind, value); }
AccountKind toAccountKind(const char* name) { return valueOf(kAccountKind, name); }
const char* toName(TransferDirection value) { return nameOf(kTransferDirection, value); }
TransferDirection toTransferDirection(const char* name) { return valueOf(kTransferDirection, name); }
const char* toName(IPOKind value) { return nameOf(kIPOKind, value); }
IPOKind toIPOKind(const char* name) { return valueOf(kIPOKind, name); }
const char* toName(BankCode value) { return nameOf(kBankCode, value); }
BankCode toBankCode(const char* name) { return valueOf(kBankCode, name); }
const char* toName(TradeSide value) { return nameOf(kTradeSide, value); }
TradeSide toTradeSide(const char* name) { return valueOf(kTradeSide, name); }
const char* toName(SecurityCategory value) { return nameOf(kSecurityCategory, value); }
SecurityCategory toSecurityCategory(const char* name) { return valueOf(kSecurityCategory, name); }
const char* toName(TradingSession value) { return nameOf(kTradingSession, value); }
TradingSession toTradingSession(const char* name) { return valueOf(kTradingSession, name); }
const char* toName(ResultCode value) { return nameOf(kResultCode, value); }
ResultCode toResultCode(const char* name) { return valueOf(kResultCode, name); }

} // namespace Adapter
} // namespace Base
} // namespace QV
