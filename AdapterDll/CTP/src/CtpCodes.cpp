#include "CtpCodes.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/Utils.h>
#include <PlatformOs/UserPaths.h>

#include <sys/time.h>

#include <cmath>
#include <cstring>
#include <ctime>

namespace QV {
namespace Base {
namespace Adapter {
namespace CtpCodes {

namespace {

std::string textOfWidth(const char* text, std::size_t width) { return std::string(text, strnlen(text, width)); }

// Copies a kit text (maybe without its zero) into a framework field, cut and terminated.
template <std::size_t N, std::size_t M>
void copyText(char (&to)[N], const char (&from)[M])
{
    setText(to, textOf(from));
}

// A price the kit marks as "no value" (the largest double) or that is no number becomes 0.
double price(double value)
{
    if (!std::isfinite(value) || Common::Utils::isInvalid(value)) return 0;
    return value;
}

// A large volume the kit carries as a double, as a 64-bit count; 0 when it is no count.
int64_t largeVolume(double value)
{
    if (!std::isfinite(value) || Common::Utils::isInvalid(value) || std::fabs(value) >= 9.0e18) return 0;
    return static_cast<int64_t>(value);
}

int32_t wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

} // namespace

Exchange originExchangeToExchange(const char* exchange, std::size_t width)
{
    const std::string name = textOfWidth(exchange, width);
    if (name == "CZCE") return Exchange::CZCE;
    if (name == "CFFEX") return Exchange::CFFEX;
    if (name == "DCE") return Exchange::DCE;
    if (name == "SHFE") return Exchange::SHFE;
    return Exchange::NA;
}

void getLocalDateTime(int& date, int& time)
{
    timeval now{};
    ::gettimeofday(&now, nullptr);
    // Every tick asks: the calendar part is worked out once a second per thread.
    thread_local std::time_t cachedSecond = -1;
    thread_local int cachedDate = 0;
    thread_local int cachedTime = 0;
    if (now.tv_sec != cachedSecond) {
        std::tm tm{};
        const std::time_t seconds = now.tv_sec;
        ::localtime_r(&seconds, &tm);
        cachedSecond = now.tv_sec;
        cachedDate = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
        cachedTime = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
    }
    date = cachedDate;
    time = cachedTime * 1000 + static_cast<int>(now.tv_usec / 1000);
}

RspInfo originInfoToRspInfo(const CThostFtdcRspInfoField* info)
{
    RspInfo rsp{};
    if (!info) {
        rsp.m_errorID = -1;
        setText(rsp.m_errorMsg, "receive a null pRspInfo from CTP");
        return rsp;
    }
    rsp.m_errorID = info->ErrorID;
    copyText(rsp.m_errorMsg, info->ErrorMsg);
    return rsp;
}

int originTimeToInt(const char* text, std::size_t width)
{
    const std::size_t length = strnlen(text, width);
    if (length < 8 || text[2] != ':' || text[5] != ':') return 0;
    static const int positions[] = {0, 1, 3, 4, 6, 7};
    int value = 0;
    for (int p : positions) {
        if (text[p] < '0' || text[p] > '9') return 0;
        value = value * 10 + (text[p] - '0');
    }
    return value;
}

int originDateToInt(const char* text, std::size_t width)
{
    const std::size_t length = strnlen(text, width);
    if (length == 0 || length > 9) return 0;
    int value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

char toOrderPriceType(OrderType type)
{
    switch (type) {
    case OrderType::Market: return THOST_FTDC_OPT_AnyPrice;
    case OrderType::Limit: return THOST_FTDC_OPT_LimitPrice;
    default: return 0;
    }
}

char toDirection(Direction direction)
{
    switch (direction) {
    case Direction::Buy: return THOST_FTDC_D_Buy;
    case Direction::Sell: return THOST_FTDC_D_Sell;
    default: return 0;
    }
}

char toOffsetFlag(OffsetFlag flag)
{
    switch (flag) {
    case OffsetFlag::Open: return THOST_FTDC_OF_Open;
    case OffsetFlag::Close: return THOST_FTDC_OF_Close;
    case OffsetFlag::CloseToday: return THOST_FTDC_OF_CloseToday;
    case OffsetFlag::CloseYesterday: return THOST_FTDC_OF_CloseYesterday;
    default: return 0;
    }
}

char toHedgeFlag(HedgeFlag flag)
{
    switch (flag) {
    case HedgeFlag::Speculation: return THOST_FTDC_HF_Speculation;
    case HedgeFlag::Arbitrage: return THOST_FTDC_HF_Arbitrage;
    case HedgeFlag::Hedge: return THOST_FTDC_HF_Hedge;
    default: return 0;
    }
}

int toOrderActionRef(const char* text, std::size_t width)
{
    const std::size_t length = strnlen(text, width);
    if (length == 0 || length > 10) return 0;
    int64_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value > 2147483647 ? 0 : static_cast<int>(value);
}

OffsetFlag originOffsetToOffsetFlag(char code)
{
    switch (code) {
    case THOST_FTDC_OF_Open: return OffsetFlag::Open;
    case THOST_FTDC_OF_Close:
    case THOST_FTDC_OF_ForceClose: return OffsetFlag::Close;
    case THOST_FTDC_OF_CloseToday: return OffsetFlag::CloseToday;
    case THOST_FTDC_OF_CloseYesterday: return OffsetFlag::CloseYesterday;
    default: return OffsetFlag::NA;
    }
}

HedgeFlag originHedgeToHedgeFlag(char code)
{
    switch (code) {
    case THOST_FTDC_HF_Speculation: return HedgeFlag::Speculation;
    case THOST_FTDC_HF_Arbitrage: return HedgeFlag::Arbitrage;
    case THOST_FTDC_HF_Hedge: return HedgeFlag::Hedge;
    default: return HedgeFlag::NA;
    }
}

Direction originDirectionToDirection(char code)
{
    switch (code) {
    case THOST_FTDC_D_Buy: return Direction::Buy;
    case THOST_FTDC_D_Sell: return Direction::Sell;
    default: return Direction::NA;
    }
}

OrderStatus originStatusToOrderStatus(char code)
{
    switch (code) {
    case THOST_FTDC_OST_AllTraded: return OrderStatus::AllTraded;
    case THOST_FTDC_OST_PartTradedQueueing: return OrderStatus::PartTradedQueueing;
    case THOST_FTDC_OST_PartTradedNotQueueing: return OrderStatus::PartTradedNotQueueing;
    case THOST_FTDC_OST_NoTradeQueueing: return OrderStatus::NoTradeQueueing;
    case THOST_FTDC_OST_NoTradeNotQueueing: return OrderStatus::NoTradeNotQueueing;
    case THOST_FTDC_OST_Canceled: return OrderStatus::Canceled;
    default: return OrderStatus::NA;
    }
}

Currency originCurrencyToCurrency(const char* text, std::size_t width)
{
    const std::string name = textOfWidth(text, width);
    if (name == "RMB" || name == "CNY") return Currency::CNY;
    const Currency other = toCurrency(name.c_str());
    return other;
}

namespace {
// The order fields the kit's input record and its order report share by name.
template <class In>
OrderInsert orderFieldsOf(const In& in)
{
    OrderInsert o{};
    copyText(o.m_userID, in.UserID);
    copyText(o.m_instrumentKey.m_instrumentID, in.InstrumentID);
    copyText(o.m_orderLocalRef, in.OrderRef);
    o.m_offsetFlag = originOffsetToOffsetFlag(in.CombOffsetFlag[0]);
    o.m_hedgeFlag = originHedgeToHedgeFlag(in.CombHedgeFlag[0]);
    o.m_direction = originDirectionToDirection(in.Direction);
    o.m_price = in.LimitPrice;
    o.m_volume = in.VolumeTotalOriginal;
    o.m_stopPrice = in.StopPrice;
    o.m_orderType = in.OrderPriceType == THOST_FTDC_OPT_AnyPrice ? OrderType::Market : OrderType::Limit;
    return o;
}

// The cancel fields the kit's action request and its action report share by name.
template <class In>
OrderCancel cancelFieldsOf(const In& in)
{
    OrderCancel c{};
    copyText(c.m_userID, in.UserID);
    copyText(c.m_instrumentKey.m_instrumentID, in.InstrumentID);
    c.m_frontID = in.FrontID;
    c.m_sessionID = in.SessionID;
    copyText(c.m_orderLocalRef, in.OrderRef);
    setText(c.m_actionLocalRef, std::to_string(in.OrderActionRef));
    copyText(c.m_orderSysID, in.OrderSysID);
    return c;
}
} // namespace

OrderInsert originInputOrderToOrderInsert(const CThostFtdcInputOrderField& in) { return orderFieldsOf(in); }

OrderInsert originOrderToOrderInsert(const CThostFtdcOrderField& in)
{
    OrderInsert o = orderFieldsOf(in);
    o.m_frontID = in.FrontID;
    o.m_sessionID = in.SessionID;
    return o;
}

OrderInsert originTradeToOrderInsert(const CThostFtdcTradeField& in)
{
    OrderInsert o{};
    copyText(o.m_userID, in.UserID);
    copyText(o.m_instrumentKey.m_instrumentID, in.InstrumentID);
    o.m_instrumentKey.m_exchangeID = originExchangeToExchange(in.ExchangeID);
    o.m_tradingDay = originDateToInt(in.TradingDay);
    o.m_insertTime = originTimeToInt(in.TradeTime);
    copyText(o.m_orderLocalRef, in.OrderRef);
    copyText(o.m_orderSysRef, in.OrderSysID);
    o.m_offsetFlag = originOffsetToOffsetFlag(in.OffsetFlag);
    o.m_hedgeFlag = originHedgeToHedgeFlag(in.HedgeFlag);
    o.m_direction = originDirectionToDirection(in.Direction);
    o.m_price = in.Price;
    o.m_volume = in.Volume;
    return o;
}

OrderRtn originOrderToOrderRtn(const CThostFtdcOrderField& in)
{
    OrderRtn r{};
    r.m_orderInsert = originOrderToOrderInsert(in);
    copyText(r.m_orderInsert.m_orderLocalRef, in.OrderRef);
    copyText(r.m_orderInsert.m_orderSysRef, in.OrderSysID);
    r.m_remainVolume = in.VolumeTotal;
    r.m_tradeVolume = in.VolumeTraded;
    r.m_status = originStatusToOrderStatus(in.OrderStatus);
    r.m_updateTime = originTimeToInt(in.UpdateTime);
    return r;
}

TradeRtn originTradeToTradeRtn(const CThostFtdcTradeField& in)
{
    TradeRtn r{};
    r.m_orderInsert = originTradeToOrderInsert(in);
    r.m_tradePrice = in.Price;
    r.m_tradeVolume = in.Volume;
    copyText(r.m_tradeID, in.TradeID);
    r.m_tradeDay = originDateToInt(in.TradeDate);
    r.m_tradeTime = originTimeToInt(in.TradeTime);
    return r;
}

OrderCancel originInputActionToOrderCancel(const CThostFtdcInputOrderActionField& in) { return cancelFieldsOf(in); }

OrderCancel originActionToOrderCancel(const CThostFtdcOrderActionField& in)
{
    OrderCancel c = cancelFieldsOf(in);
    c.m_instrumentKey.m_exchangeID = originExchangeToExchange(in.ExchangeID);
    return c;
}

AccountQryRsp originAccountToAccountQryRsp(const CThostFtdcTradingAccountField& in)
{
    AccountQryRsp rsp{};
    AccountInfo& a = rsp.m_accountInfo;
    a.m_tradingDay = originDateToInt(in.TradingDay);
    a.m_preBalance = in.PreBalance;
    a.m_preMargin = in.PreMargin;
    a.m_available = in.Available;
    a.m_fetch = in.WithdrawQuota;
    a.m_balance = in.Balance;
    a.m_margin = in.CurrMargin;
    a.m_closeProfit = in.CloseProfit;
    a.m_positionProfit = in.PositionProfit;
    a.m_dynamicRights = in.Balance;
    a.m_frozenMoney = in.FrozenMargin;
    a.m_fee = in.FrozenCommission;
    a.m_frozenPremium = in.FrozenCash;
    a.m_deposit = in.Deposit;
    a.m_withdraw = in.Withdraw;
    a.m_currency = originCurrencyToCurrency(in.CurrencyID, sizeof in.CurrencyID);
    return rsp;
}

PositionQryRsp originPositionToPositionQryRsp(const CThostFtdcInvestorPositionField& in)
{
    PositionQryRsp rsp{};
    PositionStatics& p = rsp.m_positionStatics;
    copyText(p.m_instrumentKey.m_instrumentID, in.InstrumentID);
    copyText(p.m_userID, in.InvestorID);
    p.m_tradingDay = originDateToInt(in.TradingDay);
    p.m_direction = in.PosiDirection == THOST_FTDC_PD_Long    ? PositionDirection::Long
                    : in.PosiDirection == THOST_FTDC_PD_Short ? PositionDirection::Short
                                                              : PositionDirection::NA;
    p.m_hedgeFlag = originHedgeToHedgeFlag(in.HedgeFlag);
    p.m_oldPosition = wrap(int64_t{in.Position} - in.TodayPosition);
    p.m_position = in.Position;
    p.m_canCloseVol = wrap(int64_t{in.Position} - (p.m_direction == PositionDirection::Long ? in.ShortFrozen : in.LongFrozen));
    p.m_frozenVol = wrap(int64_t{in.LongFrozen} + in.ShortFrozen);
    p.m_openCost = in.OpenCost;
    p.m_openPrice = in.PositionCost;
    p.m_currency = Currency::CNY;
    p.m_positionProfit = in.PositionProfit;
    p.m_instrumentType = InstrumentType::Futures;
    return rsp;
}

bool originInfoToL1Tick(const CThostFtdcDepthMarketDataField& in, const std::string& source,
                        const std::map<std::string, Exchange>& codeExchange, L1Tick& t)
{
    t.m_type = MsgType::L1Tick;
    t.m_length = static_cast<int32_t>(sizeof(L1Tick));
    std::memcpy(t.m_source, source.data(), std::min(source.size(), sizeof t.m_source));
    t.m_tradingDay = originDateToInt(in.TradingDay);
    copyText(t.m_instrumentKey.m_instrumentID, in.InstrumentID);
    t.m_instrumentKey.m_exchangeID = originExchangeToExchange(in.ExchangeID);
    if (t.m_instrumentKey.m_exchangeID == Exchange::NA) {
        const auto it = codeExchange.find(textOf(in.InstrumentID));
        if (it == codeExchange.end()) return false;
        t.m_instrumentKey.m_exchangeID = it->second;
    }
    t.m_lastPrice = price(in.LastPrice);
    t.m_preSettlementPrice = price(in.PreSettlementPrice);
    t.m_preClosePrice = price(in.PreClosePrice);
    t.m_openPrice = price(in.OpenPrice);
    t.m_highestPrice = price(in.HighestPrice);
    t.m_lowestPrice = price(in.LowestPrice);
    t.m_volume = in.Volume;
    t.m_turnover = price(in.Turnover);
    t.m_openInterest = largeVolume(in.OpenInterest);
    t.m_closePrice = price(in.ClosePrice);
    t.m_settlementPrice = price(in.SettlementPrice);
    t.m_upperLimitPrice = price(in.UpperLimitPrice);
    t.m_lowerLimitPrice = price(in.LowerLimitPrice);
    const int hhmmss = originTimeToInt(in.UpdateTime);
    const int millis = in.UpdateMillisec >= 0 && in.UpdateMillisec < 1000 ? in.UpdateMillisec : 0;
    t.m_updateTime = hhmmss * 1000 + millis;
    const double bids[5] = {in.BidPrice1, in.BidPrice2, in.BidPrice3, in.BidPrice4, in.BidPrice5};
    const double asks[5] = {in.AskPrice1, in.AskPrice2, in.AskPrice3, in.AskPrice4, in.AskPrice5};
    const int bidVolumes[5] = {in.BidVolume1, in.BidVolume2, in.BidVolume3, in.BidVolume4, in.BidVolume5};
    const int askVolumes[5] = {in.AskVolume1, in.AskVolume2, in.AskVolume3, in.AskVolume4, in.AskVolume5};
    for (int i = 0; i < 5; ++i) {
        t.m_bidPrice[i] = price(bids[i]);
        t.m_askPrice[i] = price(asks[i]);
        t.m_bidVolume[i] = bidVolumes[i];
        t.m_askVolume[i] = askVolumes[i];
    }
    int date = 0, time = 0;
    getLocalDateTime(date, time);
    t.m_adapterDate = date;
    t.m_adapterTime = time;
    return true;
}

bool originInfoToForQuote(const CThostFtdcForQuoteRspField& in, const std::string& source,
                          const std::map<std::string, Exchange>& codeExchange, ForQuote& q)
{
    q.m_type = MsgType::ForQuote;
    q.m_length = static_cast<int32_t>(sizeof(ForQuote));
    std::memcpy(q.m_source, source.data(), std::min(source.size(), sizeof q.m_source));
    q.m_tradingDay = originDateToInt(in.TradingDay);
    copyText(q.m_instrumentKey.m_instrumentID, in.InstrumentID);
    q.m_instrumentKey.m_exchangeID = originExchangeToExchange(in.ExchangeID);
    if (q.m_instrumentKey.m_exchangeID == Exchange::NA) {
        const auto it = codeExchange.find(textOf(in.InstrumentID));
        if (it == codeExchange.end()) return false;
        q.m_instrumentKey.m_exchangeID = it->second;
    }
    q.m_updateTime = originTimeToInt(in.ForQuoteTime) * 1000;
    copyText(q.m_forQuoteSysID, in.ForQuoteSysID);
    int date = 0, time = 0;
    getLocalDateTime(date, time);
    q.m_adapterDate = date;
    q.m_adapterTime = time;
    return true;
}

InstrumentType originTypeToInstrumentType(char productClass, char optionsType)
{
    switch (productClass) {
    case THOST_FTDC_PC_Futures:
    case THOST_FTDC_PC_Combination:
    case THOST_FTDC_PC_EFP: return InstrumentType::Futures;
    case THOST_FTDC_PC_Options:
        return optionsType == THOST_FTDC_CP_CallOptions ? InstrumentType::FutureOptionsCall : InstrumentType::FutureOptionsPut;
    case THOST_FTDC_PC_SpotOption:
        return optionsType == THOST_FTDC_CP_CallOptions ? InstrumentType::StockOptionsCall : InstrumentType::StockOptionsPut;
    default: return InstrumentType::NA;
    }
}

bool originInfoToInstrument(const CThostFtdcInstrumentField& in, Instrument& i, std::string& why)
{
    copyText(i.m_instrumentKey.m_instrumentID, in.InstrumentID);
    i.m_instrumentKey.m_exchangeID = originExchangeToExchange(in.ExchangeID);
    if (i.m_instrumentKey.m_exchangeID == Exchange::NA) {
        why = "exchange";
        return false;
    }
    const InstrumentType type = originTypeToInstrumentType(in.ProductClass, in.OptionsType);
    if (type == InstrumentType::NA) {
        why = "type";
        return false;
    }
    copyText(i.m_insName, in.InstrumentID);
    copyText(i.m_productID, in.ProductID);
    i.m_insType = static_cast<int32_t>(type);
    // A year or month out of range would overflow the packed date: such a row has none.
    if (in.DeliveryYear >= 0 && in.DeliveryYear <= 9999 && in.DeliveryMonth >= 0 && in.DeliveryMonth <= 99)
        i.m_delivDate = in.DeliveryYear * 10000 + in.DeliveryMonth * 100 + 1;
    i.m_createDate = originDateToInt(in.CreateDate);
    i.m_openDate = originDateToInt(in.OpenDate);
    i.m_expireDate = originDateToInt(in.ExpireDate);
    i.m_startDelivDate = originDateToInt(in.StartDelivDate);
    i.m_endDelivDate = originDateToInt(in.EndDelivDate);
    i.m_multiple = in.VolumeMultiple;
    const double underlying = in.UnderlyingMultiple;
    i.m_underlyingMultiple = std::isfinite(underlying) && std::fabs(underlying) < 2.0e9 ? static_cast<int32_t>(underlying) : 0;
    i.m_tick = in.PriceTick;
    i.m_strike = in.StrikePrice;
    i.m_maxMOVol = in.MaxMarketOrderVolume;
    i.m_minMOVol = in.MinMarketOrderVolume;
    i.m_maxLOVol = in.MaxLimitOrderVolume;
    i.m_minLOVol = in.MinLimitOrderVolume;
    i.m_longMargin = in.LongMarginRatio;
    i.m_shortMargin = in.ShortMarginRatio;
    i.m_currency = 0;
    return true;
}

std::string flowPath(const char* prefix, const std::string& userID, const std::string& date)
{
    std::string path = std::string(prefix) + "_CTP_" + PlatformOs::safePathComponent(userID) + "_" + date;
    // The kit's buffer holds 127 characters.
    if (path.size() > 127) path.resize(127);
    return path;
}

} // namespace CtpCodes
} // namespace Adapter
} // namespace Base
} // namespace QV
