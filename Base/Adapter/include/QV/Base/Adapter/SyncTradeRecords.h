#pragma once

#include <QV/Base/Adapter/Export.h>
#include <QV/Base/Adapter/TradeRecords.h>

#include <cstdint>
#include <string>
#include <vector>

// The records of the synchronous trade interface (TradeAdapterEx) and of the settlement
// interface (SettlementAdapter). The rules of the asynchronous records hold: plain structures,
// zero-filled, char[n] texts with a closing NUL; IPOListQryRspEx alone owns two lists. Most
// requests carry the user's identity, either as m_userID and m_accountID at the start or as an
// embedded UserInfo (m_user) at the end.
// Passwords are secrets: never log, show or store them.

namespace QV {
namespace Base {
namespace Adapter {

struct ClientDevice {
    char m_platform[21];
    char m_model[21];
    char m_os[21];
    char m_mac[41];
    char m_ip[21];
    char m_mno[61]; // mobile network operator
    char m_pid[21];
};

struct UserInfo {
    char m_userID[32];
    char m_accountID[32];
    char m_password[21]; // secret
    char m_tradeAdapter[11]; // the trade adapter entry the user trades through
    char m_operWay[6];
    char m_type[7];
    ClientDevice m_hua;
};
static_assert(sizeof(UserInfo) == 316, "UserInfo");

// The identity that heads most synchronous requests.
struct UserAccount {
    char m_userID[32];
    char m_accountID[32];
};

// The asynchronous record between the identity and the embedded user; so an "Ex" record
// converts to its asynchronous form by a plain slice.
struct UserLoginReqEx : UserAccount, UserLoginReq {
    UserInfo m_user;
};
struct UserLoginRspEx : UserAccount, UserLoginRsp {
    // The identity of the synchronous record, not the one its asynchronous part carries.
    using UserAccount::m_userID;
    using UserAccount::m_accountID;
    UserInfo m_user;
};
struct OrderInsertEx : UserAccount, OrderInsert {
    // The identity of the synchronous record, not the one its asynchronous part carries.
    using UserAccount::m_userID;
    using UserAccount::m_accountID;
    UserInfo m_user;
};
struct OrderUpdateEx : UserAccount, OrderUpdate {
    // The identity of the synchronous record, not the one its asynchronous part carries.
    using UserAccount::m_userID;
    using UserAccount::m_accountID;
    UserInfo m_user;
};
struct OrderCancelEx : UserAccount, OrderCancel {
    // The identity of the synchronous record, not the one its asynchronous part carries.
    using UserAccount::m_userID;
    using UserAccount::m_accountID;
    UserInfo m_user;
};

// Paging and date range of a query.
struct QryRange {
    int32_t m_startDay;
    int32_t m_endDay;
    char m_posiStr[100]; // where to continue; empty: from the start
    int32_t m_rowCount;  // rows wanted
};

struct OrderQryReqEx {
    UserInfo m_user;
    QryRange m_qryRange;
    char m_orderSysRef[32];
    int32_t m_queryFlag;
};
struct OrderQryRspEx {
    char m_posiStr[100];
    OrderRtn m_orderRtn;
    double m_fee;
};
struct TradeQryReqEx {
    UserInfo m_user;
    QryRange m_qryRange;
    char m_orderSysRef[32];
    int32_t m_queryFlag;
    int32_t m_tradeMode;
};
struct TradeQryRspEx {
    char m_posiStr[100];
    TradeRtn m_tradeRtn;
};

struct ReqCondOrderInsertEx : UserAccount, ReqCondOrderInsert {
    UserInfo m_user;
};
struct ReqCondOrderUpdateEx : UserAccount, ReqCondOrderUpdate {
    UserInfo m_user;
};
struct ReqCondOrderCancelEx : UserAccount, ReqCondOrderCancel {
    UserInfo m_user;
};
struct CondOrderQryRspEx {
    char m_userID[32];
    char m_accountID[32];
    char m_posiStr[100];
    CondOrderRtn m_condOrderRtn;
};

// Used by reqQryPosition and reqQryPositionDetails.
struct PositionQryReqEx {
    UserInfo m_user;
    char m_posiStr[101];
    int32_t m_rowCount;
    int32_t m_queryFlag;
    InstrumentKey m_instrumentKey;
    int32_t m_positionType;
};

struct PositionStaticsEx {
    InstrumentKey m_instrumentKey;
    BaseBusiness m_baseBusiness;
    char m_userID[32];
    char m_accountID[32];
    int32_t m_tradingDay;
    PositionDirection m_direction;
    HedgeFlag m_hedgeFlag;
    int32_t m_oldPosition;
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
    double m_tmp1, m_tmp2, m_tmp3, m_tmp4, m_tmp5, m_tmp6;
    char m_instrumentName[64];
    int32_t m_tmp7, m_tmp8;
    double m_tmp9, m_tmp10, m_tmp11, m_tmp12, m_tmp13, m_tmp14, m_tmp15, m_tmp16;
    int32_t m_tmp17, m_tmp18, m_tmp19, m_tmp20;
    UserInfo m_user;
};
struct PositionQryRspEx {
    char m_posiStr[100];
    PositionStaticsEx m_positionStatics;
};

struct PositionDetailEx {
    InstrumentKey m_instrumentKey;
    BaseBusiness m_baseBusiness;
    char m_userID[32];
    char m_accountID[32];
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
    char m_instrumentName[64];
    UserInfo m_user;
};
struct PositionDetailsQryRspEx {
    char m_posiStr[100];
    PositionDetailEx m_positionDetail;
};

struct AccountQryReqEx {
    UserInfo m_user;
};
struct AccountQryRspEx {
    BaseBusiness m_baseBusiness;
    char m_userID[32];
    char m_accountID[32];
    int32_t m_tradingDay;
    double m_preBalance;
    double m_preMargin;
    double m_premiumIncome;
    double m_premiumPay;
    double m_available;
    double m_fetch;
    double m_balance;
    double m_margin;
    double m_closeProfit;
    double m_positionProfit;
    double m_dynamicRights;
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
    double m_debt;
    double m_exchangeRate;
    double m_marginTradeEnableQuota;
    double m_shortSellEnableQuota;
    double m_marginTradeInterest;
    double m_shortSellInterest;
    double m_shortSellBalance;
    double m_marginValue;
    int32_t m_t0Count; // day trades
    double m_todayProfit;
    double m_tmp1, m_tmp2, m_tmp3, m_tmp4, m_tmp5, m_tmp6, m_tmp7, m_tmp8, m_tmp9, m_tmp10;
    double m_tmp11, m_tmp12, m_tmp13, m_tmp14, m_tmp15, m_tmp16, m_tmp17, m_tmp18, m_tmp19;
    UserInfo m_user;
};

// Bank, fund and collateral transfers.
struct BankInfoQryReq {
    UserInfo m_user;
};
struct BankInfoQryRsp {
    char m_bankName[64];
    char m_bankCode[21];
    Currency m_currency;
    char m_navAccount[31];
    char m_bankAccount[33];
};
struct BankTransferReq {
    UserInfo m_user;
    Currency m_currency;
    char m_fundpwd[11]; // secret
    char m_bankCode[21];
    char m_bankpwd[12]; // secret
    int32_t m_bankTrantype;
    double m_tranamt;
    char m_navAccount[21];
    char m_bankAccount[33]; // as wide as the bank query gives it
};
// The reference of the transfer order in the trading system.
struct BankTransferRsp {
    char m_orderSysRef[32];
};
struct BankTransferQryReq {
    UserInfo m_user;
    Currency m_currency;
    int32_t m_startDate;
    int32_t m_endDate;
    int32_t m_type;
    char m_posiStr[100];
};
struct BankTransferQryRsp {
    int32_t m_operDate;
    int32_t m_operTime;
    int32_t m_sno;
    double m_fundeffect;
    double m_fundbal;
    char m_status[32];
    char m_posiStr[100];
};
struct FundTransferReqEx {
    char m_userID[32];
    char m_accountID[32];
    char m_password[20]; // secret
    Currency m_currency;
    TransferDirection m_dir;
    double m_amount;
    int32_t m_bankID;
    char m_bankAccountID[32];
    char m_bankAccountPassword[20]; // secret
    char m_text[128];
    UserInfo m_user;
};
struct FundTransferRspEx {
    char m_userID[32];
    char m_accountID[32];
    char m_fundTransferSerialID[32];
    UserInfo m_user;
};
struct TransferSerialReqEx {
    char m_userID[32];
    char m_accountID[32];
    int32_t m_startDay;
    int32_t m_endDay;
    char m_posiStr[100];
    int32_t m_rowCount;
    UserInfo m_user;
};
struct TransferSerialRspEx {
    char m_userID[32];
    char m_accountID[32];
    char m_fundTransferSerialID[32];
    char m_refTransferID[32];
    int32_t m_tradingDay;
    int32_t m_tradingTime;
    int32_t m_insertDate;
    int32_t m_insertTime;
    TransferDirection m_dir;
    double m_amount;
    Currency m_currency;
    int32_t m_transferType;
    int32_t m_status;
    char m_posiStr[100];
    char m_remark[128];
    UserInfo m_user;
};
struct TransferInstrumentReqEx {
    char m_userID[32];
    char m_accountID[32];
    InstrumentKey m_instrumentKey;
    int32_t m_startDay;
    int32_t m_endDay;
    char m_posiStr[100];
    int32_t m_rowCount;
    UserInfo m_user;
};
struct TransferInstrumentRspEx {
    char m_userID[32];
    char m_accountID[32];
    InstrumentKey m_instrumentKey;
    char m_serialID[32];
    int32_t m_tradingDay;
    int32_t m_tradingTime;
    TransferDirection m_dir;
    int32_t m_volume;
    int32_t m_status;
    char m_posiStr[100];
    char m_remark[128];
    UserInfo m_user;
};
struct CollateralTransferReq {
    UserInfo m_user;
    InstrumentKey m_instrumentKey;
    int32_t transfer_count;
    int32_t transfer_type;
    double cost_price;
};
struct CollateralTransferRsp {
    char m_orderSysRef[32];
};
struct ChangePasswordReqEx {
    char m_userID[32];
    char m_accountID[32];
    int32_t m_type;
    char m_passwordOld[20]; // secret
    char m_passwordNew[20]; // secret
    UserInfo m_user;
};
struct ChangePasswordRspEx {
    char m_userID[32];
    char m_accountID[32];
    UserInfo m_user;
};
struct ReleaseHoldOrderReqEx {
    char m_userID[32];
    char m_accountID[32];
    char m_orderLocalRef[32];
    char m_orderSysRef[32];
    char m_password[20]; // secret
    char m_localIPAddress[40];
    UserInfo m_user;
};
struct ReleaseHoldOrderRspEx {
    char m_userID[32];
    char m_accountID[32];
    char m_orderLocalRef[32];
    char m_orderSysRef[32];
    UserInfo m_user;
};
struct RepaymentReq {
    UserInfo m_user;
    double m_payment;
};
struct RepaymentRsp {
    char m_orderSysRef[32];
};
struct MaxBuyCountQryReq {
    UserInfo m_user;
    InstrumentKey m_instrumentKey;
    int32_t m_dir;
    double m_price;
};
struct MaxBuyCountQryRsp {
    int32_t m_buyMaxCount;
};
struct SettlementAccountQryReqEx {
    char m_userID[32];
    char m_accountID[32];
    Currency m_currency;
    UserInfo m_user;
};
struct SettlementAccountQryRspEx {
    char m_userID[32];
    char m_accountID[32];
    SettlementAccountQryRsp m_account;
    UserInfo m_user;
};

// Subscription of new issues.
struct IPOListQryReqEx {
    char m_userID[32];
    char m_accountID[32];
    int32_t m_startDay;
    int32_t m_endDay;
    char m_posiStr[100];
    int32_t m_rowCount;
    int32_t m_exchange;
    int32_t m_closeDate;
    int32_t m_closeTime;
    UserInfo m_user;
};
struct IPOListQryRspEx {
    InstrumentKey m_instrumentKey;
    char m_instrumentName[64];
    int32_t m_issueType;
    double m_issuePrice;
    int32_t m_unit;
    double m_minPrice;
    double m_maxPrice;
    int32_t m_minVolume;
    int32_t m_maxVolume;
    double m_interestRate;
    double m_ratio;
    double m_applyFee;
    double m_marginApplyFee;
    int32_t m_startDate;
    int32_t m_endDate;
    int32_t m_openDate;
    int32_t m_allotDate;
    std::vector<int32_t> m_countList; // allowed subscription quantities
    std::vector<double> m_amountList; // allowed subscription amounts
    char m_posiStr[100];
    int32_t m_interestDays;
    double m_maxMarginRate;
    double m_maxLoanAmountApp;
    double m_minLoanAmountApp;
    int32_t m_minLoanQty;
    double m_loanFee;
    bool m_suspendMarginLoan;
    bool m_isDisallowedInsert;
    bool m_isDisallowedCancel;
    bool m_isDisallowedMarginInsert;
    bool m_isDisallowedMarginCancel;
    int32_t m_paymentDate;
    int32_t m_minQty;
    double m_minPlaceingAmount;
    double m_handlingFeeRate;
    double m_placeingHandlingFee;
    double m_tmpLoanFeeMore;
    int32_t m_startTime;
    int32_t m_endTime;
    int32_t m_tmpSplitQty;
    double m_tmpInterestRateMore;
    UserInfo m_user;
};
struct IPOApplyReqEx {
    char m_userID[32];
    char m_accountID[32];
    InstrumentKey m_instrumentKey;
    int32_t m_volume;
    int32_t m_type;
    int32_t m_marginVolume;
    double m_marginRatio;
    int32_t m_orderType;
    double m_amount;
    char m_userOrderID[32];
    char m_deviceInfo[256];
    UserInfo m_user;
};
struct IPOApplyRspEx {
    char m_userID[32];
    char m_accountID[32];
    InstrumentKey m_instrumentKey;
    int32_t m_volume;
    int32_t m_type;
    int32_t m_marginVolume;
    double m_applyFee;
    double m_marginRatio;
    char m_orderID[32];
    UserInfo m_user;
};
// Request and answer of an IPO cancel.
struct IPOCancelEx {
    char m_userID[32];
    char m_accountID[32];
    InstrumentKey m_instrumentKey;
    char m_orderID[22];
    char m_userOrderID[32];
    char m_deviceInfo[256];
    UserInfo m_user;
};
// Request and answer of an IPO amendment.
struct IPOUpdateEx {
    char m_userID[32];
    char m_accountID[32];
    InstrumentKey m_instrumentKey;
    char m_orderID[22];
    char m_userOrderID[32];
    int32_t m_volume;
    int32_t m_marginVolume;
    double m_marginRatio;
    char m_deviceInfo[256];
    UserInfo m_user;
};
struct IPOOrderQryReqEx {
    char m_userID[32];
    char m_accountID[32];
    int32_t m_startDay;
    int32_t m_endDay;
    char m_posiStr[100];
    int32_t m_rowCount;
    InstrumentKey m_instrumentKey;
    char m_orderID[32];
    UserInfo m_user;
};
struct IPOOrderQryRspEx {
    char m_userID[32];
    char m_accountID[32];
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
    double m_interestRate;
    double m_loanRate;
    int32_t m_status;
    int32_t m_updateDate;
    int32_t m_updateTime;
    int32_t m_orderType;
    int32_t m_execType;
    double m_tmp3;
    double m_tmp4;
    double m_tradePrice;
    double m_tmp6;
    char m_userOrderID[32];
    char m_orderID[32];
    char m_instrumentName[64];
    double m_tmp7, m_tmp8, m_tmp9, m_tmp10, m_tmp11, m_tmp12;
    int32_t m_tmp13, m_tmp14, m_tmp15;
    UserInfo m_user;
};
struct NewStockListQryReq {
    UserInfo m_user;
    int32_t m_exchange;
};
struct NewStockListQryRsp {
    InstrumentKey m_instrumentKey;
    char m_issueType[16];
    double m_fixPrice;
    int32_t m_buyUnit;
    int32_t m_minQty;
    int32_t m_maxQty;
};
struct NewStockQuotaQryReq {
    UserInfo m_user;
    int32_t m_exchange;
};
struct NewStockQuotaQryRsp {
    int32_t m_exchange;
    int32_t m_quantity;
};
struct NewStockMatchQryReq {
    UserInfo m_user;
    int32_t m_startDate;
    int32_t m_endDate;
    int32_t m_count;
    char m_posiStr[100];
};
struct NewStockMatchQryRsp {
    InstrumentKey m_instrumentKey;
    char m_posiStr[100];
    int32_t m_bizDate;
    int32_t m_matchQty;
    char m_mateNo[32];
    int32_t m_orderDate;
};
struct NewStockHitQryReq {
    UserInfo m_user;
    int32_t m_startDate;
    int32_t m_endDate;
    int32_t m_count;
    char m_posiStr[100];
};
struct NewStockHitQryRsp {
    InstrumentKey m_instrumentKey;
    int32_t m_orderDate;
    int32_t m_matchDate;
    double m_jkamt;
    int32_t m_hitQty;
    double m_matchPrice;
    int32_t m_giveupQty;
    char m_status[16];
};

// Settlement statements (reqQrySettlement and reqQryDelivery).
struct SettlementQryReq {
    UserInfo m_user;
    Currency m_currency;
    int32_t m_startDate;
    int32_t m_endDate;
    int32_t m_count;
    char m_posiStr[100];
};
struct SettlementQryRsp {
    InstrumentKey m_instrumentKey;
    int32_t m_clearDate;
    int32_t m_bizDate;
    int32_t m_orderDate;
    int32_t m_orderTime;
    int32_t m_digestID;
    char m_digestName[64];
    int32_t m_custID;
    char m_custName[64];
    char m_orgID[23];
    int32_t m_fundID;
    Currency m_currency;
    char m_secuID[32];
    double m_fundeffect;
    double m_fundbal;
    int32_t m_stkbal;
    char m_orderID[32];
    char m_bsFlag[8];
    int32_t m_matchQty;
    double m_matchPrice;
    double m_matchamt;
    double m_feeJsxf;
    double m_feeSxf;
    double m_feeYhs;
    double m_feeGhf;
    double m_feeQsf;
    double m_feeJygf;
    double m_feeJsf;
    double m_feeZgf;
    double m_feeQtf;
    double m_feeFront;
    char m_bankCode[24];
    int64_t m_stkEffect;
    int64_t m_matchCode;
    char m_posiStr[100];
};

// Stock loans.
struct ReqStockLoanOrderInsertEx : UserAccount, ReqStockLoanOrderInsert {
    UserInfo m_user;
};
struct ReqStockLoanOrderCancelEx : UserAccount, ReqStockLoanOrderCancel {
    UserInfo m_user;
};
struct ReqQueryStockLoanOrderEx : UserAccount, ReqQueryStockLoanOrder {
    UserInfo m_user;
};
struct ReqQueryStockLoanTradeEx : UserAccount, ReqQueryStockLoanTrade {
    UserInfo m_user;
};
struct ReqQueryStockLoanPositionEx : UserAccount, ReqQueryStockLoanPosition {
    UserInfo m_user;
};

// Back-office maintenance of the settlement adapter. Their text forms are for logs: personal
// data (names, e-mail addresses, phone numbers, identity numbers, bank accounts) is masked.
struct CreateClientReq {
    char m_uuID[40];
    char m_clientACCID[32];
    char m_name[64];
    char m_email[64];
    char m_phone[32];
    char m_idNumber[32];
    char m_address[128];
    int32_t m_is_open_hk;  // open the client for Hong Kong
    int32_t m_is_open_zht; // for the China Connect markets
    int32_t m_is_open_us;  // for US markets
    char m_createUser[32];
    // The back office's client and account rows (names and addresses in UTF-8).
    char m_clientID[37];
    char m_big5Names[256];
    char m_gbNames[256];
    char m_engNames[256];
    char m_idType[11];
    char m_idCode[41];
    char m_aeCode[41];
    char m_otherPhone[81];
    char m_addr1[256];
    char m_addr2[256];
    char m_addr3[256];
    char m_addr4[256];
    char m_gender[5];
    char m_dateOfBirth[11];
    char m_clientGroupCode[11];
    char m_clientType[2];
    char m_statementLang[11];
    char m_nationality[10];
    char m_stmtEmail[2];
    char m_stmtEmailMonthly[2];
    char m_stmtMail[2];
    char m_stmtMailMonthly[2];
    char m_createTime[11];
    char m_clientAccID[37];
    char m_accType[11];
    char m_accCode[11];
    char m_openDate[11];
    char m_closeDate[11];
    char m_clearingAccType[17];
    double m_loanLimit;
    char m_loanExpiryDate[16];
    double m_tradingLimit;
    char m_billPayNo[21];
    char m_internetTrading[2];
    char m_ivrsTrading[2];
    char m_velmoTrading[2];
    char m_mobileTrading[2];
};
struct CreateClientRsp {
    char m_clientACCID[32];
    char m_uuID[40];
};
struct UpdateClientReq {
    char m_uuID[40];
    char m_clientACCID[32];
    char m_name[64];
    char m_email[64];
    char m_phone[32];
    char m_address[128];
    int32_t m_is_open_hk;
    int32_t m_is_open_zht;
    int32_t m_is_open_us;
    char m_updateUser[32];
};
struct UpdateClientRsp {
    char m_clientACCID[32];
    char m_uuID[40];
};
struct ClientInfoQryReq {
    char m_uuID[40]; // the upload the back office is asked about
    char m_clientACCID[32];
};
struct ClientInfoQryRsp {
    char m_clientACCID[32];
    char m_name[64];
    char m_email[64];
    char m_phone[32];
    int32_t m_is_open_hk;
    int32_t m_is_open_zht;
    int32_t m_is_open_us;
    int32_t m_status;
    char m_processed[3];   // the back office's PROCESSED flag of the upload
    char m_errorMsg[257];  // its ERROR_MSG
    char m_accStatus[11];  // the account's STATUS once processed
};
struct CashInOutReq {
    char m_uuID[40];
    int32_t m_tranDate;
    char m_clientACCID[32];
    char m_ccy[8];
    double m_amount;
    char m_remark[128];
    char m_glMappingItemID[32];
    char m_cheque[32];
    char m_bankAccID[40];
    int32_t m_tranType;
    char m_createUser[32];
    int32_t m_createTime;
};
struct CashInOutRsp {
    char m_uuID[40];
    char m_serialID[32];
};
struct ProductInOutReq {
    char m_uuID[40];
    int32_t m_tranDate;
    char m_clientACCID[32];
    char m_productID[32];
    int32_t m_qty;
    char m_custodian_acc_id[40];
    int32_t m_nomineeFlag;
    int32_t m_tranType;
    char m_remark[128];
    double m_avgPrice;
    int32_t m_createTime;
    char m_createUser[32];
};
struct ProductInOutRsp {
    char m_uuID[40];
    char m_serialID[32];
};

// Keeps the first and last character of a personal text and masks the rest ("A*****Z");
// texts of two characters or fewer are masked whole.
QV_ADAPTER_API std::string maskPersonal(const char* text);
QV_ADAPTER_API std::string toString(const CreateClientReq& req);
QV_ADAPTER_API std::string toString(const CashInOutReq& req);
QV_ADAPTER_API std::string toString(const ProductInOutReq& req);

} // namespace Adapter
} // namespace Base
} // namespace QV
