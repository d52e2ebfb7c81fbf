#pragma once

#include <QV/Base/Adapter/Export.h>
#include <QV/Base/Adapter/MDRecords.h>

#include <cstdint>

// The records of the asynchronous trade interface (TradeAdapter) and the trade enumerations.
// Plain, naturally aligned structures; zero-fill before filling. A char[n] field holds a
// NUL-terminated text of at most n - 1 characters. Dates are yyyymmdd, times hhmmss.
// Records raised through signals live only for the call: receivers copy what they keep.

namespace QV {
namespace Base {
namespace Adapter {

enum class OrderStatus : int32_t {
    NA = 0,
    Submitting = 1,
    NoTradeQueueing = 2,
    NoTradeNotQueueing = 3,
    PartTradedQueueing = 4,
    PartTradedNotQueueing = 5,
    AllTraded = 6,
    Canceled = 7,
    Error = 8,
    PartCanceled = 9,
    PartTradedCanceled = 10,
    Expired = 11,
    WaitingForApproval = 12,
    PendingCancel = 13,
};

enum class OffsetFlag : int32_t { NA = 0, Open = 1, Close = 2, CloseToday = 3, CloseYesterday = 4 };

enum class HedgeFlag : int32_t {
    NA = 0,
    Speculation = 1,
    Arbitrage = 2,
    Hedge = 3,
    Collateral = 4,
    Margin = 5,
    Short = 6,
    SpecialShort = 7,
};

enum class Direction : int32_t {
    NA = 0,
    Buy = 1,
    Sell = 2,
    ETFPur = 3,
    ETFRed = 4,
    OFPur = 5,
    OFRed = 6,
    SFSplit = 7,
    SFMerge = 8,
    CashIn = 9,
    Short = 10,
    Covered = 11,
    Lock = 12,
    Exercise = 13,
    MarginTrade = 14,
    RepayMargin = 15,
    ShortSell = 16,
    RepayStock = 17,
    DirectRepayStock = 18,
    CollateralBuy = 19,
    CollateralSell = 20,
};

enum class OrderType : int32_t {
    NA = 0,
    Market = 1,
    Limit = 2,
    MarketStop = 3,
    LimitStop = 4,
    MarketAuction = 5,
    LimitAuction = 6,
    LimitEnhanced = 7,
    LimitSpecial = 8,
};

enum class OrderAttr : int32_t {
    NA = 0,
    DAY = 1,
    FAK = 2,
    FAK5 = 3,
    FOK = 4,
    FOK5 = 5,
    FollowedBestPrice = 6,
    CounterBestPrice = 7,
    FAK5L = 8,
    AtCrossing = 9,
    GTD = 10,
    GTC = 11,
};

enum class Currency : int32_t { NA = 0, CNY = 1, HKD = 2, USD = 3, EUR = 4, JPY = 5, CAD = 6, SGD = 7 };
enum class PositionDirection : int32_t { NA = 0, Long = 1, Short = 2, Net = 3, Covered = 4 };
enum class CondType : int32_t {
    NA = 0,
    UpTrigger = 1,
    DownTrigger = 2,
    StopLimit = 3,
    OCO = 4,
    TCLS = 5,
    Time = 6,
    Hold = 7,
};
enum class CondOrderStatus : int32_t { NA = 0, Valid = 1, Repeal = 2, Pending = 3 };
enum class BaseBusiness : int32_t { NA = 0, Trading = 1, Fund = 2 };
enum class AccountKind : int32_t { NA = 0, Margin = 1, Cash = 2 };
enum class TransferDirection : int32_t { NA = 0, In = 1, Out = 2 };
enum class IPOKind : int32_t { NA = 0, Allot = 1 };
enum class BankCode : int32_t { NA = 0, ABC = 1 };
// No "NA": 0 is "Equal".
enum class TradeSide : int32_t { Equal = 0, Sell = 1, Buy = 2 };
enum class SecurityCategory : int32_t { NA = 0, AG = 1, BG = 2, FUND = 3, BOND = 4, REPO = 5 };
enum class TradingSession : int32_t { NA = 0, PreMarketTrading = 1, IntradayTrading = 2, AfterHoursTrading = 3 };

// Outcome of the quote adapters' subscription operations.
enum class ResultCode : int32_t { OK = 0, NO_THIS_FUNCTION = -9999 };

// Text names and back, with the rules of the market-data enumerations.
QV_ADAPTER_API const char* toName(OrderStatus value);
QV_ADAPTER_API const char* toName(OffsetFlag value);
QV_ADAPTER_API const char* toName(HedgeFlag value);
QV_ADAPTER_API const char* toName(Direction value);
QV_ADAPTER_API const char* toName(OrderType value);
QV_ADAPTER_API const char* toName(OrderAttr value);
QV_ADAPTER_API const char* toName(Currency value);
QV_ADAPTER_API const char* toName(PositionDirection value);
QV_ADAPTER_API const char* toName(CondType value);
QV_ADAPTER_API const char* toName(CondOrderStatus value);
QV_ADAPTER_API const char* toName(BaseBusiness value);
QV_ADAPTER_API const char* toName(AccountKind value);
QV_ADAPTER_API const char* toName(TransferDirection value);
QV_ADAPTER_API const char* toName(IPOKind value);
QV_ADAPTER_API const char* toName(BankCode value);
QV_ADAPTER_API const char* toName(TradeSide value);
QV_ADAPTER_API const char* toName(SecurityCategory value);
QV_ADAPTER_API const char* toName(TradingSession value);
QV_ADAPTER_API const char* toName(ResultCode value);
QV_ADAPTER_API OrderStatus toOrderStatus(const char* name);
QV_ADAPTER_API OffsetFlag toOffsetFlag(const char* name);
QV_ADAPTER_API HedgeFlag toHedgeFlag(const char* name);
QV_ADAPTER_API Direction toDirection(const char* name);
QV_ADAPTER_API OrderType toOrderType(const char* name);
QV_ADAPTER_API OrderAttr toOrderAttr(const char* name);
QV_ADAPTER_API Currency toCurrency(const char* name);
QV_ADAPTER_API PositionDirection toPositionDirection(const char* name);
QV_ADAPTER_API CondType toCondType(const char* name);
QV_ADAPTER_API CondOrderStatus toCondOrderStatus(const char* name);
QV_ADAPTER_API BaseBusiness toBaseBusiness(const char* name);
QV_ADAPTER_API AccountKind toAccountKind(const char* name);
QV_ADAPTER_API TransferDirection toTransferDirection(const char* name);
QV_ADAPTER_API IPOKind toIPOKind(const char* name);
QV_ADAPTER_API BankCode toBankCode(const char* name);
QV_ADAPTER_API TradeSide toTradeSide(const char* name);
QV_ADAPTER_API SecurityCategory toSecurityCategory(const char* name);
QV_ADAPTER_API TradingSession toTradingSession(const char* name);
// -9999 only for "NO_THIS_FUNCTION".
QV_ADAPTER_API ResultCode toResultCode(const char* name);

struct RspInfo {
    int32_t m_requestID; // the caller's request id
    int32_t m_errorID;   // 0 success
    char m_errorMsg[128];
};

struct UserLoginReq {
    int32_t m_tradingDay;
    char m_brokerID[11];
    char m_password[41]; // secret
    char m_userProductInfo[11];
    char m_interfaceProductInfo[11];
    char m_protocolInfo[11];
    char m_macAddress[21];
    char m_oneTimePassword[41]; // secret
    char m_clientIPAddress[16];
    char m_userID[32];    // the user and account a bridge agent logs in
    char m_accountID[32];
};

struct UserLoginRsp {
    int32_t m_tradingDay;
    char m_loginTime[9];
    char m_brokerID[11];
    char m_systemName[44];
    int32_t m_frontID;
    int32_t m_sessionID;
    char m_maxOrderRef[14];
    char m_HKTime[10];
    char m_userID[32]; // the user number the trading system logged in
    char m_accountID[32]; // the client account the login serves
};

struct UserLogoutRsp {
    char m_brokerID[11];
    char m_userID[16];
};

struct OrderInsert {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    InstrumentKey m_instrumentKey;
    int32_t m_tradingDay;
    int32_t m_insertTime;
    int32_t m_frontID;
    int32_t m_sessionID;
    char m_orderLocalRef[32];
    char m_orderSysRef[32];
    OffsetFlag m_offsetFlag;
    HedgeFlag m_hedgeFlag;
    Direction m_direction;
    double m_price;
    int32_t m_volume;
    int32_t m_minVolume;
    double m_stopPrice;
    OrderType m_orderType;
    OrderAttr m_orderAttr;
    char m_txt[32];
    int32_t m_gtdDate;
    int32_t m_gtdTime;
    CondType m_condType;
    double m_triggerPrice;
    double m_spreadPrice;
    int32_t m_condDate;
    int32_t m_condTime;
    Currency m_currency;
    int32_t m_inputWay;
    int32_t m_extraType;
    int32_t m_destinationID;
    char m_bcan[16];
    char m_deviceInfo[256];
    double m_bigVolume;
    double m_tmp1;
    double m_tmp2;
    double m_tmp3;
};

struct OrderUpdate {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    InstrumentKey m_instrumentKey;
    int32_t m_tradingDay;
    int32_t m_insertTime;
    int32_t m_frontID;
    int32_t m_sessionID;
    char m_orderLocalRef[32];
    char m_orderSysRef[32];
    OffsetFlag m_offsetFlag;
    HedgeFlag m_hedgeFlag;
    Direction m_direction;
    double m_price;
    int32_t m_volume;
    double m_stopPrice;
    OrderType m_orderType;
    OrderAttr m_orderAttr;
    char m_txt[32];
    char m_deviceInfo[256];
    double m_bigVolume;
    double m_tmp1;
};

struct OrderCancel {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    InstrumentKey m_instrumentKey;
    int32_t m_frontID;
    int32_t m_sessionID;
    char m_orderLocalRef[32];
    char m_actionLocalRef[32];
    char m_orderSysID[32]; // the broker's reference of the order to cancel
    char m_txt[32];
    Direction m_direction;
    char m_deviceInfo[256];
};

struct OrderRtn {
    OrderInsert m_orderInsert;
    int32_t m_remainVolume;
    int32_t m_tradeVolume;    // filled so far
    int32_t m_tradeVolumeOne; // the latest fill
    double m_tradePrice;      // price of the latest fill
    OrderStatus m_status;
    int32_t m_updateTime;
    double m_averageFilledPrice;
    char m_statusInfo[64];
    char m_conditionContext[64];
    char m_instrumentName[64];
    int32_t m_tmp1;
    int32_t m_tmp2;
    double m_tmp3;
    double m_tmp4;
    double m_tmp5;
    double m_tmp6;
    double m_tmp7;
    double m_tmp8;
    double m_tmp9;
    double m_tmp10;
};

struct TradeRtn {
    OrderInsert m_orderInsert;
    double m_tradePrice;
    int32_t m_tradeVolume;
    char m_tradeID[32];
    int32_t m_tradeDay;
    int32_t m_tradeTime;
    char m_counterpartyBrokerID[32];
    char m_secondaryOrderID[64];
    char m_secondaryTradeID[64];
    int32_t m_destinationID;
    char m_instrumentName[64];
    int32_t m_tmp1;
    int32_t m_tmp2;
    double m_tmp3;
    double m_tmp4;
    double m_tmp5;
    double m_tmp6;
    double m_tmp7;
    double m_tmp8;
    double m_tmp9;
    double m_tmp10;
};

struct PositionStatics {
    InstrumentKey m_instrumentKey;
    BaseBusiness m_baseBusiness;
    int32_t m_tradingDay;
    PositionDirection m_direction;
    HedgeFlag m_hedgeFlag;
    int32_t m_oldPosition; // carried from the previous day
    int32_t m_position;
    int32_t m_canCloseVol;
    int32_t m_frozenVol;
    int32_t m_onRoadVol;
    double m_openCost;
    double m_openPrice;
    Currency m_currency;
    double m_positionProfit;
    InstrumentType m_instrumentType;
    double m_marginValue;
    char m_accountID[32]; // the account the position is held in
    char m_userID[32];
};

struct PositionDetail {
    InstrumentKey m_instrumentKey;
    BaseBusiness m_baseBusiness;
    int32_t m_tradingDay;
    int32_t m_openDate;
    char m_tradeID[24];
    PositionDirection m_direction;
    HedgeFlag m_hedgeFlag;
    int32_t m_oldPosition;
    int32_t m_position;
    double m_openPrice;
    double m_openCost;
    Currency m_currency;
    double m_lastPrice;
    InstrumentType m_instrumentType;
    double m_marginValue;
    char m_userID[32];
    char m_accountID[32];
};

struct AccountInfo {
    BaseBusiness m_baseBusiness;
    int32_t m_tradingDay;
    double m_preBalance;
    double m_preMargin;
    double m_premiumIncome;
    double m_premiumPay;
    double m_available;
    double m_fetch; // withdrawable
    double m_balance;
    double m_margin;
    double m_closeProfit;
    double m_positionProfit;
    double m_dynamicRights; // equity
    double m_frozenMoney;
    double m_frozenFee;
    double m_fee;
    double m_frozenPremium;
    double m_deposit;
    double m_withdraw;
    Currency m_currency;
    double m_totalMV;
    double m_stockMV;
    double m_fundMV;
    double m_reverseRepoMV;
    double m_debt; // liabilities, negative
    double m_exchangeRate;
    double m_marginTradeEnableQuota;
    double m_shortSellEnableQuota;
    double m_marginTradeInterest;
    double m_shortSellInterest;
    double m_shortSellBalance;
    double m_marginValue;
    char m_accountID[32]; // the account the funds belong to
    char m_userID[32];
};

// Queries and their rows. m_posiStr of a row is its paging position.
struct OrderQryReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_requestID;
    InstrumentKey m_instrumentKey; // empty: all
    char m_orderSysRef[32];        // empty: all
    int32_t m_queryFlag;
    int32_t m_startDay;  // yyyymmdd; with m_endDay 0 and 0: today's orders
    int32_t m_endDay;
    char m_posiStr[100]; // paging: the m_posiStr of the last row received; empty for the first page
    int32_t m_rowCount;  // page size asked for
};
struct OrderQryRsp {
    char m_posiStr[100];
    OrderRtn m_orderRtn;
};
struct TradeQryReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_requestID;
    InstrumentKey m_instrumentKey;
    char m_orderSysRef[32];
    int32_t m_queryFlag;
    int32_t m_tradeMode;
    int32_t m_status;
    int32_t m_startDay; // yyyymmdd; with m_endDay 0 and 0: today's fills
    int32_t m_endDay;
    char m_posiStr[100];
    int32_t m_rowCount;
};
struct TradeQryRsp {
    char m_posiStr[100];
    TradeRtn m_tradeRtn;
};
struct PositionQryReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_requestID;
    int32_t m_queryFlag;
    InstrumentKey m_instrumentKey;
    char m_posiStr[100];
    int32_t m_rowCount;
    int32_t m_startDay; // yyyymmdd; 0 and 0: the positions held now
    int32_t m_endDay;
};
struct PositionQryRsp {
    char m_posiStr[100];
    PositionStatics m_positionStatics;
};
struct PositionDetailsQryReq {
    int32_t m_requestID;
    int32_t m_queryFlag;
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_startDay;   // yyyymmdd; 0 and 0: the details held now
    int32_t m_endDay;
    char m_posiStr[100]; // paging: the m_posiStr of the last row received; empty for the first page
    int32_t m_rowCount;  // page size asked for
};
struct PositionDetailsQryRsp {
    char m_posiStr[100];
    PositionDetail m_positionDetail;
};
struct AccountQryReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_requestID;
};
struct AccountQryRsp {
    AccountInfo m_accountInfo;
};

// The other records of the interface. Their fields follow the roles of their operations.
struct InstrumentQryReq {
    int32_t m_requestID;
    InstrumentKey m_instrumentKey; // empty: all
    InstrumentType m_insType;
};
struct TransferSerialReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_requestID;
    int32_t m_startDay;
    int32_t m_endDay;
    char m_posiStr[100];
    int32_t m_rowCount;
};
struct TransferSerialRsp {
    char m_fundTransferSerialID[32];
    char m_refTransferID[32];
    int32_t m_tradingDay;
    int32_t m_tradingTime;
    TransferDirection m_dir;
    double m_amount;
    Currency m_currency;
    int32_t m_transferType;
    int32_t m_status;
    char m_posiStr[100];
    char m_remark[128];
    int32_t m_insertDate; // when the movement was entered, yyyymmdd
    int32_t m_insertTime;
};
struct TransferInstrumentReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_requestID;
    InstrumentKey m_instrumentKey;
    int32_t m_startDay;
    int32_t m_endDay;
    char m_posiStr[100];
    int32_t m_rowCount;
    char m_password[20]; // secret
};
struct TransferInstrumentRsp {
    InstrumentKey m_instrumentKey;
    char m_serialID[32];
    int32_t m_tradingDay;
    int32_t m_tradingTime;
    TransferDirection m_dir;
    int32_t m_volume;
    int32_t m_status;
    char m_posiStr[100];
    char m_remark[128];
    int32_t m_insertDate;  // when the movement was entered, yyyymmdd
    int32_t m_approveDate; // when it was approved, yyyymmdd
    char m_createUser[21];
    char m_approveUser[21];
};
struct SettlementInfoReq {
    int32_t m_requestID;
    int32_t m_tradingDay;
};
struct SettlementInfoRsp {
    int32_t m_tradingDay;
    int32_t m_sequenceNo;
    char m_content[501];
};
struct ExchangeReq {
    int32_t m_requestID;
    Exchange m_exchangeID;
};
struct ExchangeRsp {
    Exchange m_exchangeID;
    char m_exchangeName[64];
    int32_t m_tradingDay;
    TradingSession m_session;
};
struct CurrencyReq {
    int32_t m_requestID;
    Currency m_currency;
};
struct CurrencyRsp {
    Currency m_currency;
    Currency m_baseCurrency;
    double m_exchangeRate;
};
struct MarginRate {
    InstrumentKey m_instrumentKey;
    HedgeFlag m_hedgeFlag;
    double m_longMarginRatioByMoney;
    double m_longMarginRatioByVolume;
    double m_shortMarginRatioByMoney;
    double m_shortMarginRatioByVolume;
};
struct CommissionRate {
    InstrumentKey m_instrumentKey;
    double m_openRatioByMoney;
    double m_openRatioByVolume;
    double m_closeRatioByMoney;
    double m_closeRatioByVolume;
    double m_closeTodayRatioByMoney;
    double m_closeTodayRatioByVolume;
};
struct IPOListQryReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_startDay;
    int32_t m_endDay;
    int32_t m_requestID;
    Exchange m_exchange;
    char m_posiStr[100];
    int32_t m_rowCount;
    int32_t m_closeDate; // yyyymmdd: issues whose application closes after this time
    int32_t m_closeTime; // hhmmss
};
struct IPOListQryRsp {
    InstrumentKey m_instrumentKey;
    char m_instrumentName[64];
    IPOKind m_issueType;
    double m_issuePrice;
    int32_t m_unit;
    int32_t m_minVolume;
    int32_t m_maxVolume;
    int32_t m_startDate;
    int32_t m_endDate;
    int32_t m_allotDate;
    char m_posiStr[100];
    double m_minPrice; // the offer price range
    double m_maxPrice;
    double m_interestRate;   // of a financed application
    double m_ratio;          // largest financed part, 0.9 for 90 %
    double m_applyFee;
    double m_marginApplyFee; // fee of a financed application
    int32_t m_openDate;      // listing day, yyyymmdd
    int32_t m_countListSize; // the quantities one may apply for, m_countList[0 .. size)
    int32_t m_countList[64];
};
struct IPOApplyReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    InstrumentKey m_instrumentKey;
    int32_t m_volume;
    int32_t m_type;
    int32_t m_marginVolume;
    double m_marginRatio;
    double m_amount;
    char m_userOrderID[32];
    char m_deviceInfo[256];
};
struct IPOApplyRsp {
    char m_userID[32];
    char m_accountID[32];
    InstrumentKey m_instrumentKey;
    int32_t m_volume;
    int32_t m_type;
    int32_t m_marginVolume;
    double m_applyFee;
    double m_marginRatio;
    char m_orderID[32];
};
// Request and answer of an IPO cancel.
struct IPOCancel {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    InstrumentKey m_instrumentKey;
    char m_orderID[22];
    char m_userOrderID[32];
    char m_deviceInfo[256];
};
// Request and answer of an IPO amendment.
struct IPOUpdate {
    InstrumentKey m_instrumentKey;
    char m_orderID[22];
    char m_userOrderID[32];
    int32_t m_volume;
    int32_t m_marginVolume;
    double m_marginRatio;
    char m_deviceInfo[256];
};
struct IPOOrderQryReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_requestID;
    int32_t m_startDay;
    int32_t m_endDay;
    char m_posiStr[100];
    int32_t m_rowCount;
    InstrumentKey m_instrumentKey;
    char m_orderID[32];
};
struct IPOOrderQryRsp {
    InstrumentKey m_instrumentKey;
    int32_t m_insertDate;
    int32_t m_hitDate;
    double m_payAmt;
    double m_marginAmt;
    int32_t m_hitVolume;
    int32_t m_volume;
    int32_t m_type;
    int32_t m_marginVolume;
    double m_applyFee;
    double m_tradeFee;
    double m_interest;
    double m_refundAmt;
    char m_posiStr[100];
    int32_t m_status;
    int32_t m_updateDate;
    int32_t m_updateTime;
    char m_userOrderID[32];
    char m_orderID[32];
    char m_instrumentName[64];
};
struct ChangePasswordReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_type;
    char m_passwordOld[20]; // secret
    char m_passwordNew[20]; // secret
};
struct ChangePasswordRsp {
    char m_userID[32];
    char m_accountID[32];
};
struct FundTransferReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    char m_password[20]; // secret
    Currency m_currency;
    TransferDirection m_dir;
    double m_amount;
    int32_t m_bankID;
    char m_bankAccountID[32];
    char m_bankAccountPassword[20]; // secret
    char m_text[128];
};
struct FundTransferRsp {
    char m_userID[32];
    char m_accountID[32];
    char m_fundTransferSerialID[32];
};
// A check of a client's credentials against the trading system.
struct AuthenticateReq {
    char m_userID[32];
    char m_accountID[32];
    char m_password[20]; // secret
    char m_ipAddress[20];
    char m_accType[2];
};
struct AuthenticateRsp {
    char m_userID[32];
    char m_userProductInfo[11];
    int32_t m_result;
    char m_accountID[32];
    int32_t m_lastLoginDate; // yyyymmdd
    int32_t m_lastLoginTime; // hhmmss
};
struct ReleaseHoldOrderReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    char m_orderLocalRef[32];
    char m_orderSysRef[32];
    char m_password[20]; // secret
    char m_localIPAddress[40];
};
struct ReleaseHoldOrderRsp {
    char m_userID[32];
    char m_accountID[32];
    char m_orderLocalRef[32];
    char m_orderSysRef[32];
};
struct SettlementAccountQryReq {
    char m_userID[32];    // the user the request is made for
    char m_accountID[32]; // the client account it applies to
    int32_t m_requestID;
    Currency m_currency;
};
struct SettlementAccountQryRsp {
    char m_userID[32];
    char m_accountID[32];
    Currency m_currency;
    char m_bankName[64];
    char m_bankAccount[32];
    AccountKind m_accountKind;
    double m_t0Amount; // cash balance settled today
    double m_t1Amount; // settling tomorrow
    double m_tnAmount; // settling later
    double m_debitInterest;
    double m_creditInterest;
};
struct ReqCondOrderInsert {
    OrderInsert m_orderInsert; // m_condType, m_triggerPrice and the condition date and time apply
};
struct ReqCondOrderUpdate {
    char m_condOrderID[32];
    OrderInsert m_orderInsert;
};
struct ReqCondOrderCancel {
    char m_condOrderID[32];
    InstrumentKey m_instrumentKey;
};
struct RspCondOrderInsert {
    char m_condOrderID[32];
    OrderInsert m_orderInsert;
};
struct RspCondOrderCancel {
    char m_condOrderID[32];
    InstrumentKey m_instrumentKey;
};
struct CondOrderRtn {
    char m_condOrderID[32];
    OrderInsert m_orderInsert;
    CondOrderStatus m_status;
    int32_t m_updateDate;
    int32_t m_updateTime;
    char m_statusInfo[64];
};
struct CondOrderQryRsp {
    char m_posiStr[100];
    CondOrderRtn m_condOrderRtn;
};
struct ReqStockLoanOrderInsert {
    InstrumentKey m_instrumentKey;
    int32_t m_volume;
    double m_rate;
    int32_t m_days;
    char m_userOrderID[32];
};
struct ReqStockLoanOrderCancel {
    InstrumentKey m_instrumentKey;
    char m_orderID[32];
};
struct RespStockLoanOrderInsert {
    InstrumentKey m_instrumentKey;
    char m_orderID[32];
    char m_userOrderID[32];
};
struct RespStockLoanOrderCancel {
    InstrumentKey m_instrumentKey;
    char m_orderID[32];
};
struct ReqQueryStockLoanOrder {
    int32_t m_startDay;
    int32_t m_endDay;
    char m_posiStr[100];
    int32_t m_rowCount;
};
struct ReqQueryStockLoanTrade {
    int32_t m_startDay;
    int32_t m_endDay;
    char m_posiStr[100];
    int32_t m_rowCount;
};
struct ReqQueryStockLoanPosition {
    InstrumentKey m_instrumentKey; // empty: all
    char m_posiStr[100];
    int32_t m_rowCount;
};
struct StockLoanOrder {
    InstrumentKey m_instrumentKey;
    char m_orderID[32];
    char m_userOrderID[32];
    int32_t m_volume;
    int32_t m_tradeVolume;
    double m_rate;
    int32_t m_days;
    int32_t m_status;
    int32_t m_insertDate;
    int32_t m_insertTime;
    char m_posiStr[100];
};
struct StockLoanTrade {
    InstrumentKey m_instrumentKey;
    char m_orderID[32];
    char m_tradeID[32];
    int32_t m_volume;
    double m_rate;
    int32_t m_tradeDate;
    int32_t m_tradeTime;
    char m_posiStr[100];
};
struct StockLoanPosition {
    InstrumentKey m_instrumentKey;
    int32_t m_volume;
    double m_rate;
    int32_t m_startDate;
    int32_t m_endDate;
    char m_posiStr[100];
};

static_assert(sizeof(RspInfo) == 136, "RspInfo");

} // namespace Adapter
} // namespace Base
} // namespace QV
