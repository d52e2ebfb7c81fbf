#include "TapCodes.h"

#include <QV/Base/Adapter/TextField.h>

#include <cctype>
#include <cmath>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of text[from, from + count) as a number; false when one is not a digit.
bool digits(const char* text, std::size_t from, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!isDigit(text[i])) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

std::string instrumentCode(const char (&commodity)[11], const char (&contract)[11])
{
    return textOf(commodity) + textOf(contract);
}

} // namespace

Exchange tapExchange(const std::string& name)
{
    if (name == "MAX") return Exchange::Gemini;
    const Exchange value = toExchange(name.c_str());
    return static_cast<int32_t>(value) <= static_cast<int32_t>(Exchange::Gemini) ? value : Exchange::NA;
}

std::string tapExchangeName(Exchange exchange)
{
    const int32_t value = static_cast<int32_t>(exchange);
    if (value < 0 || value > static_cast<int32_t>(Exchange::Gemini)) return std::string();
    return toName(exchange);
}

Currency tapCurrency(const std::string& name) { return toCurrency(name.c_str()); }

Direction tapSideToDirection(char side)
{
    switch (side) {
    case 'B': return Direction::Buy;
    case 'S': return Direction::Sell;
    default: return Direction::NA;
    }
}

char directionToTapSide(Direction direction)
{
    switch (direction) {
    case Direction::Buy: return 'B';
    case Direction::Sell: return 'S';
    default: return 0;
    }
}

OrderType tapOrderTypeToOrderType(char type)
{
    switch (type) {
    case '1': return OrderType::Market;
    case '2': return OrderType::Limit;
    default: return OrderType::NA;
    }
}

char orderTypeToTapOrderType(OrderType type)
{
    switch (type) {
    case OrderType::Market: return '1';
    case OrderType::Limit: return '2';
    default: return 0;
    }
}

OrderStatus tapOrderStateToStatus(char state)
{
    switch (state) {
    case '0': case '1': case '2': case '3': case '4': return OrderStatus::Submitting;
    case '5': return OrderStatus::PartTradedQueueing;
    case '6': return OrderStatus::AllTraded;
    case '7': case '8': return OrderStatus::PendingCancel;
    case '9': case 'A': case 'C': case 'E': return OrderStatus::Canceled;
    case 'B': return OrderStatus::Error;
    default: return OrderStatus::NA;
    }
}

PositionDirection tapSideToPositionDirection(char side)
{
    switch (side) {
    case 'B': return PositionDirection::Long;
    case 'S': return PositionDirection::Short;
    default: return PositionDirection::NA;
    }
}

InstrumentType tapCommodityTypeToInstrumentType(char commodityType)
{
    switch (commodityType) {
    case 'P': return InstrumentType::Commodity;
    case 'F': return InstrumentType::Futures;
    case 'O': return InstrumentType::Options;
    case 'Z': return InstrumentType::Index;
    case 'T': return InstrumentType::Security;
    default: return InstrumentType::NA;
    }
}

void splitContractCode(const std::string& code, std::string& commodity, std::string& contract)
{
    std::size_t i = 0;
    while (i < code.size() && !isDigit(code[i])) ++i;
    commodity = code.substr(0, std::min<std::size_t>(i, 10));
    contract = code.substr(i, 10);
}

bool parseTapDateTime(const char* text, std::size_t width, int& date, int& time)
{
    date = 0;
    time = 0;
    if (width < 19) return false;
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') return false;
    int year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day) ||
        !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) || !digits(text, 17, 2, second)) {
        return false;
    }
    date = year * 10000 + month * 100 + day;
    time = hour * 10000 + minute * 100 + second;
    return true;
}

bool parseTradeDate(const char (&field)[11], int& date)
{
    date = 0;
    const std::string text = textOf(field);
    int year, month, day;
    if (text.size() == 8 && digits(text.data(), 0, 4, year) && digits(text.data(), 4, 2, month) &&
        digits(text.data(), 6, 2, day)) {
        date = year * 10000 + month * 100 + day;
        return true;
    }
    if (text.size() == 10 && text[4] == '-' && text[7] == '-' && digits(text.data(), 0, 4, year) &&
        digits(text.data(), 5, 2, month) && digits(text.data(), 8, 2, day)) {
        date = year * 10000 + month * 100 + day;
        return true;
    }
    return false;
}

int fillTapNewOrder(const OrderInsert& order, ITapTrade::TapAPINewOrder& r)
{
    std::memset(&r, 0, sizeof r);
    setText(r.ExchangeNo, tapExchangeName(order.m_instrumentKey.m_exchangeID));
    r.CommodityType = 'F';
    std::string commodity, contract;
    splitContractCode(textOf(order.m_instrumentKey.m_instrumentID), commodity, contract);
    setText(r.CommodityNo, commodity);
    setText(r.ContractNo, contract);
    r.CallOrPutFlag = 'N';
    r.CallOrPutFlag2 = 'N';
    r.OrderType = orderTypeToTapOrderType(order.m_orderType);
    r.OrderSource = 'A';
    r.TimeInForce = '0';
    r.IsRiskOrder = 'N';
    r.OrderSide = directionToTapSide(order.m_direction);
    r.PositionEffect = 'N';
    r.PositionEffect2 = 'N';
    r.HedgeFlag = 'N';
    r.OrderPrice = order.m_price;
    r.OrderQty = static_cast<ITapTrade::TAPIUINT32>(order.m_volume);
    r.OrderMinQty = 1;
    setText(r.RefString, textOf(order.m_orderLocalRef));
    r.TacticsType = 'N';
    r.TriggerCondition = 'N';
    r.TriggerPriceType = 'N';
    r.AddOneIsValid = 'Y';
    // OrderQty is unsigned: a volume of -1 would go out as 4294967295.
    if (r.OrderType == 0 || r.OrderSide == 0 || order.m_volume <= 0 || !std::isfinite(order.m_price)) return -2;
    return 0;
}

void orderInfoToOrderInsert(const ITapTrade::TapAPIOrderInfo& info, OrderInsert& insert)
{
    insert.m_instrumentKey.m_exchangeID = tapExchange(textOf(info.ExchangeNo));
    setText(insert.m_instrumentKey.m_instrumentID, instrumentCode(info.CommodityNo, info.ContractNo));
    int day = 0, time = 0;
    parseTapDateTime(info.OrderInsertTime, day, time);
    insert.m_tradingDay = day;
    insert.m_insertTime = time;
    insert.m_orderType = tapOrderTypeToOrderType(info.OrderType);
    insert.m_direction = tapSideToDirection(info.OrderSide);
    insert.m_price = info.OrderPrice;
    insert.m_volume = static_cast<int32_t>(info.OrderQty);
    setText(insert.m_orderLocalRef, textOf(info.RefString));
}

void orderInfoToOrderRtn(const ITapTrade::TapAPIOrderInfo& info, OrderRtn& rtn)
{
    orderInfoToOrderInsert(info, rtn.m_orderInsert);
    setText(rtn.m_orderInsert.m_orderSysRef, textOf(info.OrderNo));
    rtn.m_remainVolume = static_cast<int32_t>(info.OrderQty - info.OrderMatchQty);
    rtn.m_tradeVolume = static_cast<int32_t>(info.OrderMatchQty);
    rtn.m_status = tapOrderStateToStatus(info.OrderState);
    int date = 0, time = 0;
    parseTapDateTime(info.OrderUpdateTime, date, time);
    rtn.m_updateTime = time;
    rtn.m_averageFilledPrice = 0;
    setText(rtn.m_statusInfo, textOf(info.ErrorText));
}

void fillInfoToTradeRtn(const ITapTrade::TapAPIFillInfo& info, const std::string& orderLocalRef, TradeRtn& rtn)
{
    rtn.m_orderInsert.m_instrumentKey.m_exchangeID = tapExchange(textOf(info.ExchangeNo));
    setText(rtn.m_orderInsert.m_instrumentKey.m_instrumentID, instrumentCode(info.CommodityNo, info.ContractNo));
    rtn.m_orderInsert.m_orderType = OrderType::NA;
    rtn.m_orderInsert.m_direction = tapSideToDirection(info.MatchSide);
    rtn.m_orderInsert.m_price = 0;
    rtn.m_orderInsert.m_volume = 0;
    setText(rtn.m_orderInsert.m_orderLocalRef, orderLocalRef);
    setText(rtn.m_orderInsert.m_orderSysRef, textOf(info.OrderNo));
    rtn.m_tradePrice = info.MatchPrice;
    rtn.m_tradeVolume = static_cast<int32_t>(info.MatchQty);
    setText(rtn.m_tradeID, textOf(info.MatchNo));
    int day = 0, time = 0;
    parseTapDateTime(info.MatchDateTime, day, time);
    rtn.m_tradeDay = day;
    rtn.m_tradeTime = time;
}

void positionInfoToStatics(const ITapTrade::TapAPIPositionInfo& info, PositionStatics& s)
{
    s.m_instrumentKey.m_exchangeID = tapExchange(textOf(info.ExchangeNo));
    setText(s.m_instrumentKey.m_instrumentID, instrumentCode(info.CommodityNo, info.ContractNo));
    s.m_direction = tapSideToPositionDirection(info.MatchSide);
    s.m_hedgeFlag = HedgeFlag{};
    s.m_oldPosition = 0;
    s.m_frozenVol = 0;
    s.m_openCost = 0;
    s.m_position = static_cast<int32_t>(info.PositionQty);
    s.m_canCloseVol = static_cast<int32_t>(info.PositionQty);
    s.m_openPrice = info.PositionPrice;
    s.m_currency = tapCurrency(textOf(info.CommodityCurrency));
    s.m_positionProfit = info.PositionProfit;
    s.m_instrumentType = tapCommodityTypeToInstrumentType(info.CommodityType);
}

void fundDataToAccountInfo(const ITapTrade::TapAPIFundData& f, AccountInfo& a)
{
    a.m_preBalance = f.PreBalance;
    a.m_available = f.Available;
    a.m_fetch = f.CanDraw;
    a.m_balance = f.Balance;
    a.m_margin = f.AccountMaintenanceMargin;
    a.m_closeProfit = f.CloseProfit;
    a.m_positionProfit = f.PositionProfit;
    a.m_dynamicRights = f.Equity;
    a.m_frozenMoney = f.FrozenDeposit;
    a.m_deposit = f.SwapInValue;
    a.m_withdraw = f.SwapOutValue;
    a.m_currency = tapCurrency(textOf(f.CurrencyNo));
}

} // namespace Adapter
} // namespace Base
} // namespace QV
