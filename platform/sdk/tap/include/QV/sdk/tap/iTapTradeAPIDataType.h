#pragma once

// Records of the TAP trade API as the futures adapter fills and reads them. The kit lays them
// out with 1-byte packing in this field order; texts are NUL-terminated char arrays of a fixed
// width, which a sender may fill completely (then no terminator follows: read up to the width).
// Offsets that the adapter relies on are asserted below.

#include <cstddef>
#include <cstdint>

namespace ITapTrade {

typedef int32_t TAPIINT32;
typedef uint32_t TAPIUINT32;
typedef double TAPIREAL64;
typedef char TAPICHAR;
typedef char TAPIYNFLAG; // 'Y' or 'N'

// Result codes of the API object's own checks (answers carry the front's codes).
const TAPIINT32 TAPIERROR_SUCCEED = 0;
const TAPIINT32 TAPIERROR_API_NOTREADY = -12;      // no link or not logged in
const TAPIINT32 TAPIERROR_INPUTERROR_NULL = -10000; // a null argument
const TAPIINT32 TAPIERROR_INPUTERROR_ADDRESS = -10001; // empty host or port 0
const TAPIINT32 TAPIERROR_API_RELEASED = -10002;   // the object was released

#pragma pack(push, 1)

struct TapAPIApplicationInfo {
    char AuthCode[513];
    char KeyOperationLogPath[301];
};

struct TapAPITradeLoginAuth {
    char UserNo[21];
    TAPIYNFLAG ISModifyPassword;
    char Password[21];    // secret
    char NewPassword[21]; // secret
};

struct TapAPITradeLoginRspInfo {
    char UserNo[21];
    TAPIINT32 UserType;
    char UserName[21];
    char ReservedInfo[51];
    char LastLoginIP[41];
    TAPIUINT32 LastLoginProt;
    char LastLoginTime[20];
    char LastLogoutTime[20];
    char TradeDate[11];
    char LastSettleTime[20];
    char StartTime[20];
    char InitTime[20];
};

struct TapAPINewOrder {
    char AccountNo[21];
    char ExchangeNo[11];
    TAPICHAR CommodityType;
    char CommodityNo[11];
    char ContractNo[11];
    char StrikePrice[11];
    TAPICHAR CallOrPutFlag;
    char ContractNo2[11];
    char StrikePrice2[11];
    TAPICHAR CallOrPutFlag2;
    TAPICHAR OrderType;
    TAPICHAR OrderSource;
    TAPICHAR TimeInForce;
    char ExpireTime[20];
    TAPIYNFLAG IsRiskOrder;
    TAPICHAR OrderSide;
    TAPICHAR PositionEffect;
    TAPICHAR PositionEffect2;
    char InquiryNo[51];
    TAPICHAR HedgeFlag;
    TAPIREAL64 OrderPrice;
    TAPIREAL64 OrderPrice2;
    TAPIREAL64 StopPrice;
    TAPIUINT32 OrderQty;
    TAPIUINT32 OrderMinQty;
    TAPIUINT32 MinClipSize;
    TAPIUINT32 MaxClipSize;
    TAPIINT32 RefInt;
    TAPIREAL64 RefDouble;
    char RefString[51];
    char ClientID[11];
    TAPICHAR TacticsType;
    TAPICHAR TriggerCondition;
    TAPICHAR TriggerPriceType;
    TAPIYNFLAG AddOneIsValid;
};

struct TapAPIOrderCancelReq {
    TAPIINT32 RefInt;
    TAPIREAL64 RefDouble;
    char RefString[51];
    TAPICHAR ServerFlag;
    char OrderNo[21];
};

struct TapAPIOrderInfo {
    char AccountNo[21];
    char ExchangeNo[11];
    TAPICHAR CommodityType;
    char CommodityNo[11];
    char ContractNo[11];
    char StrikePrice[11];
    TAPICHAR CallOrPutFlag;
    char ContractNo2[11];
    char StrikePrice2[11];
    TAPICHAR CallOrPutFlag2;
    TAPICHAR OrderType;
    TAPICHAR OrderSource;
    TAPICHAR TimeInForce;
    char ExpireTime[20];
    TAPIYNFLAG IsRiskOrder;
    TAPICHAR OrderSide;
    TAPICHAR PositionEffect;
    TAPICHAR PositionEffect2;
    char InquiryNo[51];
    TAPICHAR HedgeFlag;
    TAPIREAL64 OrderPrice;
    TAPIREAL64 OrderPrice2;
    TAPIREAL64 StopPrice;
    TAPIUINT32 OrderQty;
    TAPIUINT32 OrderMinQty;
    TAPIINT32 RefInt;
    TAPIREAL64 RefDouble;
    char RefString[51];
    TAPIUINT32 MinClipSize;
    TAPIUINT32 MaxClipSize;
    char LicenseNo[51];
    TAPICHAR ServerFlag;
    char OrderNo[21];
    char ClientOrderNo[51];
    char ClientID[21];
    TAPICHAR TacticsType;
    TAPICHAR TriggerCondition;
    TAPICHAR TriggerPriceType;
    TAPIYNFLAG AddOneIsValid;
    char ClientLocalIP[41];
    char ClientMac[13];
    char ClientIP[41];
    TAPIUINT32 OrderStreamID;
    char UpperNo[11];
    char UpperChannelNo[11];
    char OrderLocalNo[21];
    TAPIUINT32 UpperStreamID;
    char OrderSystemNo[51];
    char OrderExchangeSystemNo[51];
    char OrderParentSystemNo[51];
    char OrderInsertUserNo[21];
    char OrderInsertTime[20];
    char OrderCommandUserNo[21];
    char OrderUpdateUserNo[21];
    char OrderUpdateTime[20];
    TAPICHAR OrderState;
    TAPIREAL64 OrderMatchPrice;
    TAPIREAL64 OrderMatchPrice2;
    TAPIUINT32 OrderMatchQty;
    TAPIUINT32 OrderMatchQty2;
    TAPIUINT32 ErrorCode;
    char ErrorText[51];
    TAPIYNFLAG IsBackInput;
    TAPIYNFLAG IsDeleted;
    TAPIYNFLAG IsAddOne;
};

struct TapAPIOrderActionRsp {
    TAPICHAR ActionType; // '1' entry, '2' amendment, '3' cancellation
    TapAPIOrderInfo* OrderInfo;
};

struct TapAPIOrderInfoNotice {
    TAPIUINT32 SessionID;
    TAPIUINT32 ErrorCode;
    TapAPIOrderInfo* OrderInfo;
};

struct TapAPIFillInfo {
    char AccountNo[21];
    char ExchangeNo[11];
    TAPICHAR CommodityType;
    char CommodityNo[11];
    char ContractNo[11];
    char StrikePrice[11];
    TAPICHAR CallOrPutFlag;
    TAPICHAR MatchSource;
    TAPICHAR MatchSide;
    TAPICHAR PositionEffect;
    TAPICHAR ServerFlag;
    char OrderNo[21];
    char OrderSystemNo[51];
    char MatchNo[21];
    char UpperMatchNo[71];
    char ExchangeMatchNo[71];
    char MatchDateTime[20];
    char UpperMatchDateTime[20];
    char UpperNo[11];
    TAPIREAL64 MatchPrice;
    TAPIUINT32 MatchQty;
    TAPIYNFLAG IsDeleted;
    TAPIYNFLAG IsAddOne;
    char FeeCurrencyGroup[11];
    char FeeCurrency[11];
    TAPIREAL64 FeeValue;
    TAPIYNFLAG IsManualFee;
    TAPIREAL64 ClosePrositionPrice;
};

struct TapAPIPositionInfo {
    char AccountNo[21];
    char ExchangeNo[11];
    TAPICHAR CommodityType;
    char CommodityNo[11];
    char ContractNo[11];
    char StrikePrice[11];
    TAPICHAR CallOrPutFlag;
    TAPICHAR MatchSide;
    TAPICHAR HedgeFlag;
    char PositionNo[71];
    TAPICHAR ServerFlag;
    char OrderNo[21];
    char MatchNo[21];
    char UpperNo[11];
    TAPIREAL64 PositionPrice;
    TAPIUINT32 PositionQty;
    TAPIUINT32 PositionStreamId;
    char CommodityCurrencyGroup[11];
    char CommodityCurrency[11];
    TAPIREAL64 CalculatePrice;
    TAPIREAL64 AccountInitialMargin;
    TAPIREAL64 AccountMaintenanceMargin;
    TAPIREAL64 UpperInitialMargin;
    TAPIREAL64 UpperMaintenanceMargin;
    TAPIREAL64 PositionProfit;
    TAPIREAL64 LMEPositionProfit;
    TAPIREAL64 OptionMarketValue;
    TAPIYNFLAG IsHistory;
};

struct TapAPIFundData {
    char AccountNo[21];
    char CurrencyGroupNo[11];
    char CurrencyNo[11];
    TAPIREAL64 TradeRate;
    TAPICHAR FutureAlg;
    TAPICHAR OptionAlg;
    TAPIREAL64 PreBalance;
    TAPIREAL64 PreUnExpProfit;
    TAPIREAL64 PreLMEPositionProfit;
    TAPIREAL64 PreEquity;
    TAPIREAL64 PreAvailable1;
    TAPIREAL64 PreMarketEquity;
    TAPIREAL64 CashInValue;
    TAPIREAL64 CashOutValue;
    TAPIREAL64 CashAdjustValue;
    TAPIREAL64 CashPledged;
    TAPIREAL64 FrozenFee;
    TAPIREAL64 FrozenDeposit;
    TAPIREAL64 AccountFee;
    TAPIREAL64 SwapInValue;
    TAPIREAL64 SwapOutValue;
    TAPIREAL64 PremiumIncome;
    TAPIREAL64 PremiumPay;
    TAPIREAL64 CloseProfit;
    TAPIREAL64 DeliveryProfit;
    TAPIREAL64 UnExpProfit;
    TAPIREAL64 ExpProfit;
    TAPIREAL64 PositionProfit;
    TAPIREAL64 LmePositionProfit;
    TAPIREAL64 OptionMarketValue;
    TAPIREAL64 AccountIntialMargin;
    TAPIREAL64 AccountMaintenanceMargin;
    TAPIREAL64 UpperInitalMargin;
    TAPIREAL64 UpperMaintenanceMargin;
    TAPIREAL64 Discount;
    TAPIREAL64 Balance;
    TAPIREAL64 Equity;
    TAPIREAL64 Available;
    TAPIREAL64 CanDraw;
    TAPIREAL64 MarketEquity;
    TAPIREAL64 AuthMoney;
};

struct TapAPICommodityInfo {
    char ExchangeNo[11];
    TAPICHAR CommodityType;
    char CommodityNo[11];
    char CommodityName[21];
    char CommodityEngName[31];
    char RelateExchangeNo[11];
    TAPICHAR RelateCommodityType;
    char RelateCommodityNo[11];
    char RelateExchangeNo2[11];
    TAPICHAR RelateCommodityType2;
    char RelateCommodityNo2[11];
    char CurrencyGroupNo[11];
    char TradeCurrency[11];
    TAPIREAL64 ContractSize;
    TAPICHAR OpenCloseMode;
    TAPIREAL64 StrikePriceTimes;
    TAPIREAL64 CommodityTickSize;
    TAPIINT32 CommodityDenominator;
    TAPICHAR CmbDirect;
    TAPICHAR DeliveryMode;
    TAPIINT32 DeliveryDays;
    char AddOneTime[9];
    TAPIINT32 CommodityTimeZone;
    TAPIYNFLAG IsAddOne;
};

struct TapAPITradeContractInfo {
    char ExchangeNo[11];
    TAPICHAR CommodityType;
    char CommodityNo[11];
    char ContractNo1[11];
    char StrikePrice1[11];
    TAPICHAR CallOrPutFlag1;
    char ContractNo2[11];
    char StrikePrice2[11];
    TAPICHAR CallOrPutFlag2;
    TAPICHAR ContractType;
    char QuoteUnderlyingContract[11];
    char ContractName[71];
    char ContractExpDate[9];
    char LastTradeDate[9];
    char FirstNoticeDate[9];
};

struct TapAPICurrencyInfo {
    char CurrencyNo[11];
    char CurrencyGroupNo[11];
    TAPIREAL64 TradeRate;
    TAPIREAL64 TradeRate2;
    TAPICHAR FutureAlg;
    TAPICHAR OptionAlg;
};

struct TapAPIExchangeInfo {
    char ExchangeNo[11];
    char ExchangeName[21];
};

// The contract query's filter (a null filter asks for every contract).
struct TapAPICommodity {
    char ExchangeNo[11];
    TAPICHAR CommodityType;
    char CommodityNo[11];
};

struct TapAPIFundReq {
    char AccountNo[21];
};

struct TapAPIPositionQryReq {
    char AccountNo[21];
};

struct TapAPIOrderQryReq {
    char AccountNo[21];
    char ExchangeNo[11];
    TAPICHAR CommodityType;
    char CommodityNo[11];
    TAPICHAR OrderType;
    TAPICHAR OrderSource;
    TAPICHAR TimeInForce;
    char ExpireTime[20];
    TAPIYNFLAG IsRiskOrder;
    TAPICHAR ServerFlag;
    char OrderNo[21];
    TAPIYNFLAG IsBackInput;
    TAPIYNFLAG IsDeleted; // 'Y' asks for deleted orders too
    TAPIYNFLAG IsAddOne;
};

struct TapAPIFillQryReq {
    char AccountNo[21];
    char ExchangeNo[11];
    TAPICHAR CommodityType;
    char CommodityNo[11];
    char ContractNo[11];
    char StrikePrice[11];
    TAPICHAR CallOrPutFlag;
    TAPICHAR MatchSource;
    TAPICHAR MatchSide;
    TAPICHAR PositionEffect;
    TAPICHAR ServerFlag;
    char OrderNo[21];
    char UpperNo[11];
    TAPIYNFLAG IsDeleted;
    TAPIYNFLAG IsAddOne;
};

struct TapAPIOrderLocalRemoveRsp {
    TAPICHAR ServerFlag;
    char OrderNo[21];
    char ClientLocalIP[41];
    char ClientMac[13];
    char ClientIP[41];
};

#pragma pack(pop)

// The layouts the adapter writes byte by byte.
static_assert(sizeof(TapAPITradeLoginAuth) == 64, "kit layout");
static_assert(offsetof(TapAPITradeLoginAuth, ISModifyPassword) == 21, "kit layout");
static_assert(offsetof(TapAPITradeLoginAuth, Password) == 22, "kit layout");
static_assert(offsetof(TapAPITradeLoginAuth, NewPassword) == 43, "kit layout");
static_assert(sizeof(TapAPINewOrder) == 287, "kit layout");
static_assert(offsetof(TapAPINewOrder, ExchangeNo) == 21, "kit layout");
static_assert(offsetof(TapAPINewOrder, CommodityType) == 32, "kit layout");
static_assert(offsetof(TapAPINewOrder, CommodityNo) == 33, "kit layout");
static_assert(offsetof(TapAPINewOrder, ContractNo) == 44, "kit layout");
static_assert(offsetof(TapAPINewOrder, CallOrPutFlag) == 66, "kit layout");
static_assert(offsetof(TapAPINewOrder, CallOrPutFlag2) == 89, "kit layout");
static_assert(offsetof(TapAPINewOrder, OrderType) == 90, "kit layout");
static_assert(offsetof(TapAPINewOrder, OrderSource) == 91, "kit layout");
static_assert(offsetof(TapAPINewOrder, TimeInForce) == 92, "kit layout");
static_assert(offsetof(TapAPINewOrder, IsRiskOrder) == 113, "kit layout");
static_assert(offsetof(TapAPINewOrder, OrderSide) == 114, "kit layout");
static_assert(offsetof(TapAPINewOrder, PositionEffect) == 115, "kit layout");
static_assert(offsetof(TapAPINewOrder, PositionEffect2) == 116, "kit layout");
static_assert(offsetof(TapAPINewOrder, HedgeFlag) == 168, "kit layout");
static_assert(offsetof(TapAPINewOrder, OrderPrice) == 169, "kit layout");
static_assert(offsetof(TapAPINewOrder, OrderQty) == 193, "kit layout");
static_assert(offsetof(TapAPINewOrder, OrderMinQty) == 197, "kit layout");
static_assert(offsetof(TapAPINewOrder, RefString) == 221, "kit layout");
static_assert(offsetof(TapAPINewOrder, TacticsType) == 283, "kit layout");
static_assert(offsetof(TapAPINewOrder, TriggerCondition) == 284, "kit layout");
static_assert(offsetof(TapAPINewOrder, TriggerPriceType) == 285, "kit layout");
static_assert(offsetof(TapAPINewOrder, AddOneIsValid) == 286, "kit layout");
static_assert(sizeof(TapAPIOrderCancelReq) == 85, "kit layout");
static_assert(offsetof(TapAPIOrderCancelReq, ServerFlag) == 63, "kit layout");
static_assert(offsetof(TapAPIOrderCancelReq, OrderNo) == 64, "kit layout");
static_assert(sizeof(TapAPIFundReq) == 21, "kit layout");
static_assert(sizeof(TapAPIPositionQryReq) == 21, "kit layout");
static_assert(sizeof(TapAPIOrderQryReq) == 93, "kit layout");
static_assert(offsetof(TapAPIOrderQryReq, OrderNo) == 69, "kit layout");
static_assert(offsetof(TapAPIOrderQryReq, IsDeleted) == 91, "kit layout");
static_assert(sizeof(TapAPIFillQryReq) == 105, "kit layout");
static_assert(sizeof(TapAPITradeLoginRspInfo::TradeDate) == 11, "kit layout");

} // namespace ITapTrade
