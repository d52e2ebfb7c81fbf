#pragma once

// The CTP kit's field types as its programs use them: fixed, zero-terminated character arrays
// (the width counts the terminating zero) and single-character codes.

typedef char TThostFtdcDateType[9];
typedef char TThostFtdcTimeType[9];
typedef char TThostFtdcBrokerIDType[11];
typedef char TThostFtdcInvestorIDType[13];
typedef char TThostFtdcUserIDType[16];
typedef char TThostFtdcPasswordType[41];
typedef char TThostFtdcInstrumentIDType[31];
typedef char TThostFtdcExchangeIDType[9];
typedef char TThostFtdcExchangeInstIDType[31];
typedef char TThostFtdcOrderRefType[13];
typedef char TThostFtdcOrderSysIDType[21];
typedef char TThostFtdcOrderLocalIDType[13];
typedef char TThostFtdcTradeIDType[21];
typedef char TThostFtdcErrorMsgType[81];
typedef char TThostFtdcProductIDType[31];
typedef char TThostFtdcInstrumentNameType[21];
typedef char TThostFtdcSystemNameType[41];
typedef char TThostFtdcCombOffsetFlagType[5];
typedef char TThostFtdcCombHedgeFlagType[5];
typedef char TThostFtdcBusinessUnitType[21];
typedef char TThostFtdcAccountIDType[13];
typedef char TThostFtdcCurrencyIDType[4];
typedef char TThostFtdcProductInfoType[11];
typedef char TThostFtdcProtocolInfoType[11];
typedef char TThostFtdcMacAddressType[21];
typedef char TThostFtdcIPAddressType[16];
typedef char TThostFtdcForQuoteSysIDType[21];

typedef int TThostFtdcErrorIDType;
typedef int TThostFtdcFrontIDType;
typedef int TThostFtdcSessionIDType;
typedef int TThostFtdcRequestIDType;
typedef int TThostFtdcVolumeType;
typedef int TThostFtdcOrderActionRefType;
typedef int TThostFtdcYearType;
typedef int TThostFtdcMonthType;
typedef int TThostFtdcBoolType;
typedef int TThostFtdcMillisecType;
typedef int TThostFtdcVolumeMultipleType;
typedef int TThostFtdcPriorityType;
typedef double TThostFtdcPriceType;
typedef double TThostFtdcMoneyType;
typedef double TThostFtdcRatioType;
typedef double TThostFtdcLargeVolumeType;
typedef double TThostFtdcUnderlyingMultipleType;

typedef char TThostFtdcDirectionType;
#define THOST_FTDC_D_Buy '0'
#define THOST_FTDC_D_Sell '1'

typedef char TThostFtdcOffsetFlagType;
#define THOST_FTDC_OF_Open '0'
#define THOST_FTDC_OF_Close '1'
#define THOST_FTDC_OF_ForceClose '2'
#define THOST_FTDC_OF_CloseToday '3'
#define THOST_FTDC_OF_CloseYesterday '4'

typedef char TThostFtdcHedgeFlagType;
#define THOST_FTDC_HF_Speculation '1'
#define THOST_FTDC_HF_Arbitrage '2'
#define THOST_FTDC_HF_Hedge '3'

typedef char TThostFtdcOrderPriceTypeType;
#define THOST_FTDC_OPT_AnyPrice '1'
#define THOST_FTDC_OPT_LimitPrice '2'

typedef char TThostFtdcTimeConditionType;
#define THOST_FTDC_TC_GFD '3'

typedef char TThostFtdcVolumeConditionType;
#define THOST_FTDC_VC_AV '1'

typedef char TThostFtdcContingentConditionType;
#define THOST_FTDC_CC_Immediately '1'

typedef char TThostFtdcForceCloseReasonType;
#define THOST_FTDC_FCC_NotForceClose '0'

typedef char TThostFtdcActionFlagType;
#define THOST_FTDC_AF_Delete '0'

typedef char TThostFtdcOrderStatusType;
#define THOST_FTDC_OST_AllTraded '0'
#define THOST_FTDC_OST_PartTradedQueueing '1'
#define THOST_FTDC_OST_PartTradedNotQueueing '2'
#define THOST_FTDC_OST_NoTradeQueueing '3'
#define THOST_FTDC_OST_NoTradeNotQueueing '4'
#define THOST_FTDC_OST_Canceled '5'

typedef char TThostFtdcOrderActionStatusType;

typedef char TThostFtdcPosiDirectionType;
#define THOST_FTDC_PD_Net '1'
#define THOST_FTDC_PD_Long '2'
#define THOST_FTDC_PD_Short '3'

typedef char TThostFtdcPositionDateType;

typedef char TThostFtdcProductClassType;
#define THOST_FTDC_PC_Futures '1'
#define THOST_FTDC_PC_Options '2'
#define THOST_FTDC_PC_Combination '3'
#define THOST_FTDC_PC_Spot '4'
#define THOST_FTDC_PC_EFP '5'
#define THOST_FTDC_PC_SpotOption '6'

typedef char TThostFtdcOptionsTypeType;
#define THOST_FTDC_CP_CallOptions '1'
#define THOST_FTDC_CP_PutOptions '2'

typedef char TThostFtdcInstLifePhaseType;

// Resumption of the private and public flows.
enum THOST_TE_RESUME_TYPE { THOST_TERT_RESTART = 0, THOST_TERT_RESUME, THOST_TERT_QUICK };
