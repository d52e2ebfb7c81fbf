#pragma once

// The CTP kit's records, naturally aligned as the kit lays them out. Only the records and
// fields the adapters and the stand-in use are declared; their sizes are asserted below, since
// the stand-in's wire carries them byte for byte.

#include <QV/sdk/ctp/ThostFtdcUserApiDataType.h>

struct CThostFtdcRspInfoField {
    TThostFtdcErrorIDType ErrorID;
    TThostFtdcErrorMsgType ErrorMsg;
};

struct CThostFtdcReqUserLoginField {
    TThostFtdcDateType TradingDay;
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcUserIDType UserID;
    TThostFtdcPasswordType Password;
    TThostFtdcProductInfoType UserProductInfo;
    TThostFtdcProductInfoType InterfaceProductInfo;
    TThostFtdcProtocolInfoType ProtocolInfo;
    TThostFtdcMacAddressType MacAddress;
    TThostFtdcPasswordType OneTimePassword;
    TThostFtdcIPAddressType ClientIPAddress;
};

struct CThostFtdcRspUserLoginField {
    TThostFtdcDateType TradingDay;
    TThostFtdcTimeType LoginTime;
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcUserIDType UserID;
    TThostFtdcSystemNameType SystemName;
    TThostFtdcFrontIDType FrontID;
    TThostFtdcSessionIDType SessionID;
    TThostFtdcOrderRefType MaxOrderRef;
    TThostFtdcTimeType SHFETime;
    TThostFtdcTimeType DCETime;
    TThostFtdcTimeType CZCETime;
    TThostFtdcTimeType FFEXTime;
    TThostFtdcTimeType INETime;
};

struct CThostFtdcUserLogoutField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcUserIDType UserID;
};

struct CThostFtdcSettlementInfoConfirmField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcDateType ConfirmDate;
    TThostFtdcTimeType ConfirmTime;
};

struct CThostFtdcInputOrderField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcInstrumentIDType InstrumentID;
    TThostFtdcOrderRefType OrderRef;
    TThostFtdcUserIDType UserID;
    TThostFtdcOrderPriceTypeType OrderPriceType;
    TThostFtdcDirectionType Direction;
    TThostFtdcCombOffsetFlagType CombOffsetFlag;
    TThostFtdcCombHedgeFlagType CombHedgeFlag;
    TThostFtdcPriceType LimitPrice;
    TThostFtdcVolumeType VolumeTotalOriginal;
    TThostFtdcTimeConditionType TimeCondition;
    TThostFtdcDateType GTDDate;
    TThostFtdcVolumeConditionType VolumeCondition;
    TThostFtdcVolumeType MinVolume;
    TThostFtdcContingentConditionType ContingentCondition;
    TThostFtdcPriceType StopPrice;
    TThostFtdcForceCloseReasonType ForceCloseReason;
    TThostFtdcBoolType IsAutoSuspend;
    TThostFtdcBusinessUnitType BusinessUnit;
    TThostFtdcRequestIDType RequestID;
    TThostFtdcBoolType UserForceClose;
    TThostFtdcBoolType IsSwapOrder;
};

struct CThostFtdcInputOrderActionField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcOrderActionRefType OrderActionRef;
    TThostFtdcOrderRefType OrderRef;
    TThostFtdcRequestIDType RequestID;
    TThostFtdcFrontIDType FrontID;
    TThostFtdcSessionIDType SessionID;
    TThostFtdcExchangeIDType ExchangeID;
    TThostFtdcOrderSysIDType OrderSysID;
    TThostFtdcActionFlagType ActionFlag;
    TThostFtdcPriceType LimitPrice;
    TThostFtdcVolumeType VolumeChange;
    TThostFtdcUserIDType UserID;
    TThostFtdcInstrumentIDType InstrumentID;
};

struct CThostFtdcOrderActionField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcOrderActionRefType OrderActionRef;
    TThostFtdcOrderRefType OrderRef;
    TThostFtdcRequestIDType RequestID;
    TThostFtdcFrontIDType FrontID;
    TThostFtdcSessionIDType SessionID;
    TThostFtdcExchangeIDType ExchangeID;
    TThostFtdcOrderSysIDType OrderSysID;
    TThostFtdcActionFlagType ActionFlag;
    TThostFtdcPriceType LimitPrice;
    TThostFtdcVolumeType VolumeChange;
    TThostFtdcDateType ActionDate;
    TThostFtdcTimeType ActionTime;
    TThostFtdcOrderActionStatusType OrderActionStatus;
    TThostFtdcUserIDType UserID;
    TThostFtdcErrorMsgType StatusMsg;
    TThostFtdcInstrumentIDType InstrumentID;
};

struct CThostFtdcOrderField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcInstrumentIDType InstrumentID;
    TThostFtdcOrderRefType OrderRef;
    TThostFtdcUserIDType UserID;
    TThostFtdcOrderPriceTypeType OrderPriceType;
    TThostFtdcDirectionType Direction;
    TThostFtdcCombOffsetFlagType CombOffsetFlag;
    TThostFtdcCombHedgeFlagType CombHedgeFlag;
    TThostFtdcPriceType LimitPrice;
    TThostFtdcVolumeType VolumeTotalOriginal;
    TThostFtdcTimeConditionType TimeCondition;
    TThostFtdcDateType GTDDate;
    TThostFtdcVolumeConditionType VolumeCondition;
    TThostFtdcVolumeType MinVolume;
    TThostFtdcContingentConditionType ContingentCondition;
    TThostFtdcPriceType StopPrice;
    TThostFtdcForceCloseReasonType ForceCloseReason;
    TThostFtdcBoolType IsAutoSuspend;
    TThostFtdcBusinessUnitType BusinessUnit;
    TThostFtdcRequestIDType RequestID;
    TThostFtdcOrderLocalIDType OrderLocalID;
    TThostFtdcExchangeIDType ExchangeID;
    TThostFtdcOrderSysIDType OrderSysID;
    TThostFtdcOrderStatusType OrderStatus;
    TThostFtdcVolumeType VolumeTraded;
    TThostFtdcVolumeType VolumeTotal;
    TThostFtdcDateType InsertDate;
    TThostFtdcTimeType InsertTime;
    TThostFtdcTimeType UpdateTime;
    TThostFtdcFrontIDType FrontID;
    TThostFtdcSessionIDType SessionID;
    TThostFtdcErrorMsgType StatusMsg;
    TThostFtdcDateType TradingDay;
};

struct CThostFtdcTradeField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcInstrumentIDType InstrumentID;
    TThostFtdcOrderRefType OrderRef;
    TThostFtdcUserIDType UserID;
    TThostFtdcExchangeIDType ExchangeID;
    TThostFtdcTradeIDType TradeID;
    TThostFtdcDirectionType Direction;
    TThostFtdcOrderSysIDType OrderSysID;
    TThostFtdcOffsetFlagType OffsetFlag;
    TThostFtdcHedgeFlagType HedgeFlag;
    TThostFtdcPriceType Price;
    TThostFtdcVolumeType Volume;
    TThostFtdcDateType TradeDate;
    TThostFtdcTimeType TradeTime;
    TThostFtdcDateType TradingDay;
};

struct CThostFtdcQryTradingAccountField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcCurrencyIDType CurrencyID;
};

struct CThostFtdcQryInvestorPositionField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcInstrumentIDType InstrumentID;
};

struct CThostFtdcQryOrderField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcInstrumentIDType InstrumentID;
    TThostFtdcExchangeIDType ExchangeID;
    TThostFtdcOrderSysIDType OrderSysID;
    TThostFtdcTimeType InsertTimeStart;
    TThostFtdcTimeType InsertTimeEnd;
};

struct CThostFtdcQryTradeField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcInstrumentIDType InstrumentID;
    TThostFtdcExchangeIDType ExchangeID;
    TThostFtdcTradeIDType TradeID;
    TThostFtdcTimeType TradeTimeStart;
    TThostFtdcTimeType TradeTimeEnd;
};

struct CThostFtdcTradingAccountField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcAccountIDType AccountID;
    TThostFtdcMoneyType PreBalance;
    TThostFtdcMoneyType PreMargin;
    TThostFtdcMoneyType Deposit;
    TThostFtdcMoneyType Withdraw;
    TThostFtdcMoneyType FrozenMargin;
    TThostFtdcMoneyType FrozenCash;
    TThostFtdcMoneyType FrozenCommission;
    TThostFtdcMoneyType CurrMargin;
    TThostFtdcMoneyType Commission;
    TThostFtdcMoneyType CloseProfit;
    TThostFtdcMoneyType PositionProfit;
    TThostFtdcMoneyType Balance;
    TThostFtdcMoneyType Available;
    TThostFtdcMoneyType WithdrawQuota;
    TThostFtdcDateType TradingDay;
    TThostFtdcCurrencyIDType CurrencyID;
};

struct CThostFtdcInvestorPositionField {
    TThostFtdcInstrumentIDType InstrumentID;
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcPosiDirectionType PosiDirection;
    TThostFtdcHedgeFlagType HedgeFlag;
    TThostFtdcPositionDateType PositionDate;
    TThostFtdcVolumeType YdPosition;
    TThostFtdcVolumeType Position;
    TThostFtdcVolumeType LongFrozen;
    TThostFtdcVolumeType ShortFrozen;
    TThostFtdcMoneyType OpenCost;
    TThostFtdcMoneyType PositionCost;
    TThostFtdcMoneyType PositionProfit;
    TThostFtdcDateType TradingDay;
    TThostFtdcVolumeType TodayPosition;
};

struct CThostFtdcQryInstrumentField {
    TThostFtdcInstrumentIDType InstrumentID;
    TThostFtdcExchangeIDType ExchangeID;
    TThostFtdcExchangeInstIDType ExchangeInstID;
    TThostFtdcProductIDType ProductID;
};

struct CThostFtdcInstrumentField {
    TThostFtdcInstrumentIDType InstrumentID;
    TThostFtdcExchangeIDType ExchangeID;
    TThostFtdcInstrumentNameType InstrumentName;
    TThostFtdcExchangeInstIDType ExchangeInstID;
    TThostFtdcProductIDType ProductID;
    TThostFtdcProductClassType ProductClass;
    TThostFtdcYearType DeliveryYear;
    TThostFtdcMonthType DeliveryMonth;
    TThostFtdcVolumeType MaxMarketOrderVolume;
    TThostFtdcVolumeType MinMarketOrderVolume;
    TThostFtdcVolumeType MaxLimitOrderVolume;
    TThostFtdcVolumeType MinLimitOrderVolume;
    TThostFtdcVolumeMultipleType VolumeMultiple;
    TThostFtdcPriceType PriceTick;
    TThostFtdcDateType CreateDate;
    TThostFtdcDateType OpenDate;
    TThostFtdcDateType ExpireDate;
    TThostFtdcDateType StartDelivDate;
    TThostFtdcDateType EndDelivDate;
    TThostFtdcInstLifePhaseType InstLifePhase;
    TThostFtdcBoolType IsTrading;
    TThostFtdcRatioType LongMarginRatio;
    TThostFtdcRatioType ShortMarginRatio;
    TThostFtdcInstrumentIDType UnderlyingInstrID;
    TThostFtdcPriceType StrikePrice;
    TThostFtdcOptionsTypeType OptionsType;
    TThostFtdcUnderlyingMultipleType UnderlyingMultiple;
};

struct CThostFtdcSpecificInstrumentField {
    TThostFtdcInstrumentIDType InstrumentID;
};

struct CThostFtdcDepthMarketDataField {
    TThostFtdcDateType TradingDay;
    TThostFtdcInstrumentIDType InstrumentID;
    TThostFtdcExchangeIDType ExchangeID;
    TThostFtdcExchangeInstIDType ExchangeInstID;
    TThostFtdcPriceType LastPrice;
    TThostFtdcPriceType PreSettlementPrice;
    TThostFtdcPriceType PreClosePrice;
    TThostFtdcLargeVolumeType PreOpenInterest;
    TThostFtdcPriceType OpenPrice;
    TThostFtdcPriceType HighestPrice;
    TThostFtdcPriceType LowestPrice;
    TThostFtdcVolumeType Volume;
    TThostFtdcMoneyType Turnover;
    TThostFtdcLargeVolumeType OpenInterest;
    TThostFtdcPriceType ClosePrice;
    TThostFtdcPriceType SettlementPrice;
    TThostFtdcPriceType UpperLimitPrice;
    TThostFtdcPriceType LowerLimitPrice;
    TThostFtdcRatioType PreDelta;
    TThostFtdcRatioType CurrDelta;
    TThostFtdcTimeType UpdateTime;
    TThostFtdcMillisecType UpdateMillisec;
    TThostFtdcPriceType BidPrice1;
    TThostFtdcVolumeType BidVolume1;
    TThostFtdcPriceType AskPrice1;
    TThostFtdcVolumeType AskVolume1;
    TThostFtdcPriceType BidPrice2;
    TThostFtdcVolumeType BidVolume2;
    TThostFtdcPriceType AskPrice2;
    TThostFtdcVolumeType AskVolume2;
    TThostFtdcPriceType BidPrice3;
    TThostFtdcVolumeType BidVolume3;
    TThostFtdcPriceType AskPrice3;
    TThostFtdcVolumeType AskVolume3;
    TThostFtdcPriceType BidPrice4;
    TThostFtdcVolumeType BidVolume4;
    TThostFtdcPriceType AskPrice4;
    TThostFtdcVolumeType AskVolume4;
    TThostFtdcPriceType BidPrice5;
    TThostFtdcVolumeType BidVolume5;
    TThostFtdcPriceType AskPrice5;
    TThostFtdcVolumeType AskVolume5;
    TThostFtdcPriceType AveragePrice;
    TThostFtdcDateType ActionDay;
};

struct CThostFtdcForQuoteRspField {
    TThostFtdcDateType TradingDay;
    TThostFtdcInstrumentIDType InstrumentID;
    TThostFtdcForQuoteSysIDType ForQuoteSysID;
    TThostFtdcTimeType ForQuoteTime;
    TThostFtdcDateType ActionDay;
    TThostFtdcExchangeIDType ExchangeID;
};

// The layouts the stand-in's wire relies on.
static_assert(sizeof(CThostFtdcRspInfoField) == 88, "CThostFtdcRspInfoField layout");
static_assert(sizeof(CThostFtdcReqUserLoginField) == 188, "CThostFtdcReqUserLoginField layout");
static_assert(sizeof(CThostFtdcRspUserLoginField) == 156, "CThostFtdcRspUserLoginField layout");
static_assert(sizeof(CThostFtdcUserLogoutField) == 27, "CThostFtdcUserLogoutField layout");
static_assert(sizeof(CThostFtdcSettlementInfoConfirmField) == 42, "CThostFtdcSettlementInfoConfirmField layout");
static_assert(sizeof(CThostFtdcInputOrderField) == 184, "CThostFtdcInputOrderField layout");
static_assert(sizeof(CThostFtdcInputOrderActionField) == 152, "CThostFtdcInputOrderActionField layout");
static_assert(sizeof(CThostFtdcOrderActionField) == 248, "CThostFtdcOrderActionField layout");
static_assert(sizeof(CThostFtdcOrderField) == 352, "CThostFtdcOrderField layout");
static_assert(sizeof(CThostFtdcTradeField) == 184, "CThostFtdcTradeField layout");
static_assert(sizeof(CThostFtdcQryTradingAccountField) == 28, "CThostFtdcQryTradingAccountField layout");
static_assert(sizeof(CThostFtdcQryInvestorPositionField) == 55, "CThostFtdcQryInvestorPositionField layout");
static_assert(sizeof(CThostFtdcQryOrderField) == 103, "CThostFtdcQryOrderField layout");
static_assert(sizeof(CThostFtdcQryTradeField) == 103, "CThostFtdcQryTradeField layout");
static_assert(sizeof(CThostFtdcTradingAccountField) == 152, "CThostFtdcTradingAccountField layout");
static_assert(sizeof(CThostFtdcInvestorPositionField) == 120, "CThostFtdcInvestorPositionField layout");
static_assert(sizeof(CThostFtdcQryInstrumentField) == 102, "CThostFtdcQryInstrumentField layout");
static_assert(sizeof(CThostFtdcInstrumentField) == 288, "CThostFtdcInstrumentField layout");
static_assert(sizeof(CThostFtdcSpecificInstrumentField) == 31, "CThostFtdcSpecificInstrumentField layout");
static_assert(sizeof(CThostFtdcDepthMarketDataField) == 408, "CThostFtdcDepthMarketDataField layout");
static_assert(sizeof(CThostFtdcForQuoteRspField) == 88, "CThostFtdcForQuoteRspField layout");
