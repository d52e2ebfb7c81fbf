#include "TapRawText.h"

#include <charconv>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

// Builds one record's text; each call appends "name=value, ".
class Pairs {
public:
    Pairs() { m_text.reserve(1024); }

    template <std::size_t N>
    void t(const char* name, const char (&field)[N])
    {
        head(name);
        const void* end = std::memchr(field, '\0', N);
        m_text.append(field, end ? static_cast<const char*>(end) - field : N);
        tail();
    }
    void c(const char* name, char value)
    {
        head(name);
        appendChar(m_text, value);
        tail();
    }
    void u(const char* name, uint32_t value) { number(name, value); }
    void i(const char* name, int32_t value) { number(name, value); }
    void r(const char* name, double value)
    {
        head(name);
        // As printf's "%.17g" writes it (to_chars general with a precision is defined so).
        char buffer[40];
        const auto done = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
        m_text.append(buffer, static_cast<std::size_t>(done.ptr - buffer));
        tail();
    }
    void p(const char* name, const ITapTrade::TapAPIOrderInfo* order)
    {
        head(name);
        m_text.push_back('[');
        m_text.append(order ? raw_text(*order) : std::string("00000000"));
        m_text.push_back(']');
        tail();
    }
    std::string take() { return std::move(m_text); }

    static void appendChar(std::string& out, char value)
    {
        const int code = static_cast<signed char>(value);
        if (code >= 33 && code <= 126) {
            out.push_back(value);
            return;
        }
        char buffer[16] = {'i', 'n', 't', '('};
        char* end = std::to_chars(buffer + 4, buffer + sizeof buffer - 1, code).ptr;
        *end++ = ')';
        out.append(buffer, static_cast<std::size_t>(end - buffer));
    }

private:
    void head(const char* name)
    {
        m_text.append(name);
        m_text.push_back('=');
    }
    void tail() { m_text.append(", ", 2); }
    template <typename V>
    void number(const char* name, V value)
    {
        head(name);
        char buffer[16];
        const auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_text.append(buffer, static_cast<std::size_t>(done.ptr - buffer));
        tail();
    }

    std::string m_text;
};

} // namespace

std::string char_text(char c)
{
    std::string out;
    Pairs::appendChar(out, c);
    return out;
}

std::string raw_text(const ITapTrade::TapAPIOrderInfo& x)
{
    Pairs o;
    o.t("AccountNo", x.AccountNo);
    o.t("ExchangeNo", x.ExchangeNo);
    o.c("CommodityType", x.CommodityType);
    o.t("CommodityNo", x.CommodityNo);
    o.t("ContractNo", x.ContractNo);
    o.t("StrikePrice", x.StrikePrice);
    o.c("CallOrPutFlag", x.CallOrPutFlag);
    o.t("ContractNo2", x.ContractNo2);
    o.t("StrikePrice2", x.StrikePrice2);
    o.c("CallOrPutFlag2", x.CallOrPutFlag2);
    o.c("OrderType", x.OrderType);
    o.c("OrderSource", x.OrderSource);
    o.c("TimeInForce", x.TimeInForce);
    o.t("ExpireTime", x.ExpireTime);
    o.c("IsRiskOrder", x.IsRiskOrder);
    o.c("OrderSide", x.OrderSide);
    o.c("PositionEffect", x.PositionEffect);
    o.c("PositionEffect2", x.PositionEffect2);
    o.t("InquiryNo", x.InquiryNo);
    o.c("HedgeFlag", x.HedgeFlag);
    o.r("OrderPrice", x.OrderPrice);
    o.r("OrderPrice2", x.OrderPrice2);
    o.r("StopPrice", x.StopPrice);
    o.u("OrderQty", x.OrderQty);
    o.u("OrderMinQty", x.OrderMinQty);
    o.i("RefInt", x.RefInt);
    o.r("RefDouble", x.RefDouble);
    o.t("RefString", x.RefString);
    o.u("MinClipSize", x.MinClipSize);
    o.u("MaxClipSize", x.MaxClipSize);
    o.t("LicenseNo", x.LicenseNo);
    o.c("ServerFlag", x.ServerFlag);
    o.t("OrderNo", x.OrderNo);
    o.t("ClientOrderNo", x.ClientOrderNo);
    o.t("ClientID", x.ClientID);
    o.c("TacticsType", x.TacticsType);
    o.c("TriggerCondition", x.TriggerCondition);
    o.c("TriggerPriceType", x.TriggerPriceType);
    o.c("AddOneIsValid", x.AddOneIsValid);
    o.t("ClientLocalIP", x.ClientLocalIP);
    o.t("ClientMac", x.ClientMac);
    o.t("ClientIP", x.ClientIP);
    o.u("OrderStreamID", x.OrderStreamID);
    o.t("UpperNo", x.UpperNo);
    o.t("UpperChannelNo", x.UpperChannelNo);
    o.t("OrderLocalNo", x.OrderLocalNo);
    o.u("UpperStreamID", x.UpperStreamID);
    o.t("OrderSystemNo", x.OrderSystemNo);
    o.t("OrderExchangeSystemNo", x.OrderExchangeSystemNo);
    o.t("OrderParentSystemNo", x.OrderParentSystemNo);
    o.t("OrderInsertUserNo", x.OrderInsertUserNo);
    o.t("OrderInsertTime", x.OrderInsertTime);
    o.t("OrderCommandUserNo", x.OrderCommandUserNo);
    o.t("OrderUpdateUserNo", x.OrderUpdateUserNo);
    o.t("OrderUpdateTime", x.OrderUpdateTime);
    o.c("OrderState", x.OrderState);
    o.r("OrderMatchPrice", x.OrderMatchPrice);
    o.r("OrderMatchPrice2", x.OrderMatchPrice2);
    o.u("OrderMatchQty", x.OrderMatchQty);
    o.u("OrderMatchQty2", x.OrderMatchQty2);
    o.u("ErrorCode", x.ErrorCode);
    o.t("ErrorText", x.ErrorText);
    o.c("IsBackInput", x.IsBackInput);
    o.c("IsDeleted", x.IsDeleted);
    o.c("IsAddOne", x.IsAddOne);
    return o.take();
}

std::string raw_text(const ITapTrade::TapAPIOrderActionRsp& x)
{
    Pairs o;
    o.c("ActionType", x.ActionType);
    o.p("OrderInfo", x.OrderInfo);
    return o.take();
}

std::string raw_text(const ITapTrade::TapAPIOrderInfoNotice& x)
{
    Pairs o;
    o.u("SessionID", x.SessionID);
    o.u("ErrorCode", x.ErrorCode);
    o.p("OrderInfo", x.OrderInfo);
    return o.take();
}

std::string raw_text(const ITapTrade::TapAPIFillInfo& x)
{
    Pairs o;
    o.t("AccountNo", x.AccountNo);
    o.t("ExchangeNo", x.ExchangeNo);
    o.c("CommodityType", x.CommodityType);
    o.t("CommodityNo", x.CommodityNo);
    o.t("ContractNo", x.ContractNo);
    o.t("StrikePrice", x.StrikePrice);
    o.c("CallOrPutFlag", x.CallOrPutFlag);
    o.c("MatchSource", x.MatchSource);
    o.c("MatchSide", x.MatchSide);
    o.c("PositionEffect", x.PositionEffect);
    o.c("ServerFlag", x.ServerFlag);
    o.t("OrderNo", x.OrderNo);
    o.t("OrderSystemNo", x.OrderSystemNo);
    o.t("MatchNo", x.MatchNo);
    o.t("UpperMatchNo", x.UpperMatchNo);
    o.t("ExchangeMatchNo", x.ExchangeMatchNo);
    o.t("MatchDateTime", x.MatchDateTime);
    o.t("UpperMatchDateTime", x.UpperMatchDateTime);
    o.t("UpperNo", x.UpperNo);
    o.r("MatchPrice", x.MatchPrice);
    o.u("MatchQty", x.MatchQty);
    o.c("IsDeleted", x.IsDeleted);
    o.c("IsAddOne", x.IsAddOne);
    o.t("FeeCurrencyGroup", x.FeeCurrencyGroup);
    o.t("FeeCurrency", x.FeeCurrency);
    o.r("FeeValue", x.FeeValue);
    o.c("IsManualFee", x.IsManualFee);
    o.r("ClosePrositionPrice", x.ClosePrositionPrice);
    return o.take();
}

std::string raw_text(const ITapTrade::TapAPIPositionInfo& x)
{
    Pairs o;
    o.t("AccountNo", x.AccountNo);
    o.t("ExchangeNo", x.ExchangeNo);
    o.c("CommodityType", x.CommodityType);
    o.t("CommodityNo", x.CommodityNo);
    o.t("ContractNo", x.ContractNo);
    o.t("StrikePrice", x.StrikePrice);
    o.c("CallOrPutFlag", x.CallOrPutFlag);
    o.c("MatchSide", x.MatchSide);
    o.c("HedgeFlag", x.HedgeFlag);
    o.t("PositionNo", x.PositionNo);
    o.c("ServerFlag", x.ServerFlag);
    o.t("OrderNo", x.OrderNo);
    o.t("MatchNo", x.MatchNo);
    o.t("UpperNo", x.UpperNo);
    o.r("PositionPrice", x.PositionPrice);
    o.u("PositionQty", x.PositionQty);
    o.u("PositionStreamId", x.PositionStreamId);
    o.t("CommodityCurrencyGroup", x.CommodityCurrencyGroup);
    o.t("CommodityCurrency", x.CommodityCurrency);
    o.r("CalculatePrice", x.CalculatePrice);
    o.r("AccountInitialMargin", x.AccountInitialMargin);
    o.r("AccountMaintenanceMargin", x.AccountMaintenanceMargin);
    o.r("UpperInitialMargin", x.UpperInitialMargin);
    o.r("UpperMaintenanceMargin", x.UpperMaintenanceMargin);
    o.r("PositionProfit", x.PositionProfit);
    o.r("LMEPositionProfit", x.LMEPositionProfit);
    o.r("OptionMarketValue", x.OptionMarketValue);
    o.c("IsHistory", x.IsHistory);
    return o.take();
}

std::string raw_text(const ITapTrade::TapAPITradeLoginRspInfo& x)
{
    Pairs o;
    o.t("UserNo", x.UserNo);
    o.i("UserType", x.UserType);
    o.t("UserName", x.UserName);
    o.t("ReservedInfo", x.ReservedInfo);
    o.t("LastLoginIP", x.LastLoginIP);
    o.u("LastLoginProt", x.LastLoginProt);
    o.t("LastLoginTime", x.LastLoginTime);
    o.t("LastLogoutTime", x.LastLogoutTime);
    o.t("TradeDate", x.TradeDate);
    o.t("LastSettleTime", x.LastSettleTime);
    o.t("StartTime", x.StartTime);
    o.t("InitTime", x.InitTime);
    return o.take();
}

std::string raw_text(const ITapTrade::TapAPIFundData& x)
{
    Pairs o;
    o.t("AccountNo", x.AccountNo);
    o.t("CurrencyGroupNo", x.CurrencyGroupNo);
    o.t("CurrencyNo", x.CurrencyNo);
    o.r("TradeRate", x.TradeRate);
    o.c("FutureAlg", x.FutureAlg);
    o.c("OptionAlg", x.OptionAlg);
    o.r("PreBalance", x.PreBalance);
    o.r("PreUnExpProfit", x.PreUnExpProfit);
    o.r("PreLMEPositionProfit", x.PreLMEPositionProfit);
    o.r("PreEquity", x.PreEquity);
    o.r("PreAvailable1", x.PreAvailable1);
    o.r("PreMarketEquity", x.PreMarketEquity);
    o.r("CashInValue", x.CashInValue);
    o.r("CashOutValue", x.CashOutValue);
    o.r("CashAdjustValue", x.CashAdjustValue);
    o.r("CashPledged", x.CashPledged);
    o.r("FrozenFee", x.FrozenFee);
    o.r("FrozenDeposit", x.FrozenDeposit);
    o.r("AccountFee", x.AccountFee);
    o.r("SwapInValue", x.SwapInValue);
    o.r("SwapOutValue", x.SwapOutValue);
    o.r("PremiumIncome", x.PremiumIncome);
    o.r("PremiumPay", x.PremiumPay);
    o.r("CloseProfit", x.CloseProfit);
    o.r("DeliveryProfit", x.DeliveryProfit);
    o.r("UnExpProfit", x.UnExpProfit);
    o.r("ExpProfit", x.ExpProfit);
    o.r("PositionProfit", x.PositionProfit);
    o.r("LmePositionProfit", x.LmePositionProfit);
    o.r("OptionMarketValue", x.OptionMarketValue);
    o.r("AccountIntialMargin", x.AccountIntialMargin);
    o.r("AccountMaintenanceMargin", x.AccountMaintenanceMargin);
    o.r("UpperInitalMargin", x.UpperInitalMargin);
    o.r("UpperMaintenanceMargin", x.UpperMaintenanceMargin);
    o.r("Discount", x.Discount);
    o.r("Balance", x.Balance);
    o.r("Equity", x.Equity);
    o.r("Available", x.Available);
    o.r("CanDraw", x.CanDraw);
    o.r("MarketEquity", x.MarketEquity);
    o.r("AuthMoney", x.AuthMoney);
    return o.take();
}

std::string raw_text(const ITapTrade::TapAPICommodityInfo& x)
{
    Pairs o;
    o.t("ExchangeNo", x.ExchangeNo);
    o.c("CommodityType", x.CommodityType);
    o.t("CommodityNo", x.CommodityNo);
    o.t("CommodityName", x.CommodityName);
    o.t("CommodityEngName", x.CommodityEngName);
    o.t("RelateExchangeNo", x.RelateExchangeNo);
    o.c("RelateCommodityType", x.RelateCommodityType);
    o.t("RelateCommodityNo", x.RelateCommodityNo);
    o.t("RelateExchangeNo2", x.RelateExchangeNo2);
    o.c("RelateCommodityType2", x.RelateCommodityType2);
    o.t("RelateCommodityNo2", x.RelateCommodityNo2);
    o.t("CurrencyGroupNo", x.CurrencyGroupNo);
    o.t("TradeCurrency", x.TradeCurrency);
    o.r("ContractSize", x.ContractSize);
    o.c("OpenCloseMode", x.OpenCloseMode);
    o.r("StrikePriceTimes", x.StrikePriceTimes);
    o.r("CommodityTickSize", x.CommodityTickSize);
    o.i("CommodityDenominator", x.CommodityDenominator);
    o.c("CmbDirect", x.CmbDirect);
    o.c("DeliveryMode", x.DeliveryMode);
    o.i("DeliveryDays", x.DeliveryDays);
    o.t("AddOneTime", x.AddOneTime);
    o.i("CommodityTimeZone", x.CommodityTimeZone);
    o.c("IsAddOne", x.IsAddOne);
    return o.take();
}

std::string raw_text(const ITapTrade::TapAPITradeContractInfo& x)
{
    Pairs o;
    o.t("ExchangeNo", x.ExchangeNo);
    o.c("CommodityType", x.CommodityType);
    o.t("CommodityNo", x.CommodityNo);
    o.t("ContractNo1", x.ContractNo1);
    o.t("StrikePrice1", x.StrikePrice1);
    o.c("CallOrPutFlag1", x.CallOrPutFlag1);
    o.t("ContractNo2", x.ContractNo2);
    o.t("StrikePrice2", x.StrikePrice2);
    o.c("CallOrPutFlag2", x.CallOrPutFlag2);
    o.c("ContractType", x.ContractType);
    o.t("QuoteUnderlyingContract", x.QuoteUnderlyingContract);
    o.t("ContractName", x.ContractName);
    o.t("ContractExpDate", x.ContractExpDate);
    o.t("LastTradeDate", x.LastTradeDate);
    o.t("FirstNoticeDate", x.FirstNoticeDate);
    return o.take();
}

std::string raw_text(const ITapTrade::TapAPICurrencyInfo& x)
{
    Pairs o;
    o.t("CurrencyNo", x.CurrencyNo);
    o.t("CurrencyGroupNo", x.CurrencyGroupNo);
    o.r("TradeRate", x.TradeRate);
    o.r("TradeRate2", x.TradeRate2);
    o.c("FutureAlg", x.FutureAlg);
    o.c("OptionAlg", x.OptionAlg);
    return o.take();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
