#include "LtsL2Convert.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace QV {
namespace Base {
namespace Adapter {


namespace {

// Records of each kind seen by every adapter of the process, for the sampled log lines.
std::atomic<uint64_t> s_ticks{0}, s_indexes{0}, s_orders{0}, s_trades{0};

double price(double v)
{
    return Common::Utils::isInvalid(v) ? 0.0 : v;
}

template <std::size_t N, std::size_t M>
void copyCode(char (&to)[N], const char (&from)[M])
{
    std::memcpy(to, from, std::min(strnlen(from, M), N - 1));
}

template <std::size_t M>
void copyFlag(char (&to)[2], const char (&from)[M])
{
    // One character and its NUL, whatever the kit left in the rest of its field.
    to[0] = from[0];
    to[1] = 0;
}

template <std::size_t N>
std::string fieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

int32_t digits(const char* text, std::size_t size, int most, bool skipColons)
{
    int32_t value = 0;
    int n = 0;
    for (std::size_t i = 0; i < size && text[i] && n < most; ++i) {
        const char c = text[i];
        if (skipColons && c == ':') continue;
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        ++n;
    }
    return value;
}

} // namespace

LtsL2Convert::LtsL2Convert(std::string adapterID, const std::string& source, std::set<Exchange> quoteExchanges)
    : m_adapterID(std::move(adapterID)), m_quoteExchanges(std::move(quoteExchanges))
{
    std::memset(m_source, 0, sizeof m_source);
    std::memcpy(m_source, source.data(), std::min(source.size(), sizeof m_source));
}

Exchange LtsL2Convert::exchangeFromText(const char* text, std::size_t size)
{
    const std::size_t n = strnlen(text, size);
    if (n == 3 && std::memcmp(text, "SSE", 3) == 0) return Exchange::SSE;
    if (n == 3 && std::memcmp(text, "SZE", 3) == 0) return Exchange::SZSE;
    return Exchange::NA;
}

int32_t LtsL2Convert::timeFromText(const char* text, std::size_t size)
{
    return digits(text, size, 6, true) * 1000;
}

int32_t LtsL2Convert::dayFromText(const char* text, std::size_t size)
{
    return digits(text, size, 8, false);
}

void LtsL2Convert::localNow(int32_t& date, int32_t& time)
{
    struct Cache {
        std::time_t second = -1;
        int32_t date = 0;
        int32_t hhmmss = 0;
    };
    // localtime_r takes the time-zone lock: once a second per thread is enough.
    thread_local Cache cache;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != cache.second) {
        std::tm tm{};
        localtime_r(&now.tv_sec, &tm);
        cache.second = now.tv_sec;
        cache.date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
        cache.hhmmss = (tm.tm_hour * 100 + tm.tm_min) * 100 + tm.tm_sec;
    }
    date = cache.date;
    time = cache.hhmmss * 1000 + static_cast<int32_t>(now.tv_nsec / 1000000);
}

int64_t LtsL2Convert::toInt64(double v, bool& cut)
{
    v = price(v);
    if (std::isnan(v)) return 0;
    // 2^63 is the first double beyond int64.
    if (v >= 9223372036854775808.0) {
        cut = true;
        return INT64_MAX;
    }
    if (v < -9223372036854775808.0) {
        cut = true;
        return INT64_MIN;
    }
    return static_cast<int64_t>(v);
}

int32_t LtsL2Convert::toInt32(double v, bool& cut)
{
    v = price(v);
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0) {
        cut = true;
        return INT32_MAX;
    }
    if (v <= -2147483649.0) {
        cut = true;
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

void LtsL2Convert::noteSaturated(const char* kind, const BaseMD& t)
{
    const uint64_t n = ++m_saturated;
    if (n % 10000 != 1) return;
    QV_LOG_WARN("", "AdapterID: %s, %s %s: a value too large for its field was saturated (%llu so far)", m_adapterID.c_str(),
                kind, t.m_instrumentKey.m_instrumentID, static_cast<unsigned long long>(n));
}

bool LtsL2Convert::common(const char* exchangeText, std::size_t exchangeSize, BaseMD& t)
{
    const Exchange exchange = exchangeFromText(exchangeText, exchangeSize);
    t.m_instrumentKey.m_exchangeID = exchange;
    if (!m_quoteExchanges.count(exchange)) return false;
    if (exchange == Exchange::NA) {
        QV_LOG_ERROR("", "AdapterID: %s, convert origin info to Exchange fail.", m_adapterID.c_str());
        return false;
    }
    std::memcpy(t.m_source, m_source, sizeof m_source);
    return true;
}

void LtsL2Convert::stamp(const char* time, std::size_t size, BaseMD& t)
{
    t.m_updateTime = timeFromText(time, size);
    int32_t date = 0, now = 0;
    if (m_clock)
        m_clock(date, now);
    else
        localNow(date, now);
    t.m_adapterDate = date;
    t.m_adapterTime = now;
}

bool LtsL2Convert::OriginInfoToL2Tick(const _LTS_::CSecurityFtdcL2MarketDataField& d, L2Tick& t)
{
    if (!common(d.ExchangeID, sizeof d.ExchangeID, t)) return false;
    if (++s_ticks % 10000 == 0)
        QV_LOG_INFO("", "Adapter tick: %s, %s, %.3f", fieldText(d.InstrumentID).c_str(), fieldText(d.TimeStamp).c_str(),
                    price(d.LastPrice));
    bool cut = false;
    t.m_tradingDay = dayFromText(d.TradingDay, sizeof d.TradingDay);
    copyCode(t.m_instrumentKey.m_instrumentID, d.InstrumentID);
    t.m_openPrice = price(d.OpenPrice);
    t.m_highestPrice = price(d.HighPrice);
    t.m_lowestPrice = price(d.LowPrice);
    t.m_lastPrice = price(d.LastPrice);
    t.m_closePrice = price(d.ClosePrice);
    t.m_preClosePrice = price(d.PreClosePrice);
    t.m_etfIOPV = price(d.IOPV);
    t.m_yieldToMaturity = toInt32(d.YieldToMaturity, cut);
    t.m_tradeCount = toInt64(d.TradeCount, cut);
    t.m_tradeVolume = toInt64(d.TotalTradeVolume, cut);
    t.m_tradeMoney = price(d.TotalTradeValue);
    t.m_bidTotalLevel = d.BidPriceLevel;
    t.m_bidTotalVolume = toInt64(d.TotalBidVolume, cut);
    t.m_bidAvgPriceW = price(d.WeightedAvgBidPrice);
    t.m_bidAvgPriceW2 = price(d.AltWeightedAvgBidPrice);
    t.m_askTotalLevel = d.OfferPriceLevel;
    t.m_askTotalVolume = toInt64(d.TotalOfferVolume, cut);
    t.m_askAvgPriceW = price(d.WeightedAvgOfferPrice);
    t.m_askAvgPriceW2 = price(d.AltWeightedAvgOfferPrice);
    t.m_tradingPhase = d.TradingPhase;
    for (int i = 0; i < 10; ++i) {
        t.m_bidLevels[i].m_price = price(d.BidPrice[i]);
        t.m_bidLevels[i].m_volume = toInt64(d.BidVolume[i], cut);
        t.m_bidLevels[i].m_count = d.BidCount[i];
        t.m_askLevels[i].m_price = price(d.OfferPrice[i]);
        t.m_askLevels[i].m_volume = toInt64(d.OfferVolume[i], cut);
        t.m_askLevels[i].m_count = d.OfferCount[i];
    }
    t.m_bidLevelCount = 10;
    t.m_askLevelCount = 10;
    stamp(d.TimeStamp, sizeof d.TimeStamp, t);
    if (cut) noteSaturated("L2Tick", t);
    return true;
}

bool LtsL2Convert::OriginInfoToL2Index(const _LTS_::CSecurityFtdcL2IndexField& d, L2Index& t)
{
    if (!common(d.ExchangeID, sizeof d.ExchangeID, t)) return false;
    if (++s_indexes % 1000 == 0)
        QV_LOG_INFO("", "Adapter index: %s, %s, %.3f", fieldText(d.InstrumentID).c_str(), fieldText(d.TimeStamp).c_str(),
                    price(d.LastIndex));
    bool cut = false;
    t.m_tradingDay = dayFromText(d.TradingDay, sizeof d.TradingDay);
    copyCode(t.m_instrumentKey.m_instrumentID, d.InstrumentID);
    t.m_preClosePrice = price(d.PreCloseIndex);
    t.m_openPrice = price(d.OpenIndex);
    t.m_highestPrice = price(d.HighIndex);
    t.m_lowestPrice = price(d.LowIndex);
    t.m_lastPrice = price(d.LastIndex);
    t.m_volume = toInt64(d.TotalVolume, cut);
    t.m_turnover = price(d.TurnOver);
    stamp(d.TimeStamp, sizeof d.TimeStamp, t);
    if (cut) noteSaturated("L2Index", t);
    return true;
}

bool LtsL2Convert::OriginInfoToL2Order(const _LTS_::CSecurityFtdcL2OrderField& d, L2Order& t)
{
    if (!common(d.ExchangeID, sizeof d.ExchangeID, t)) return false;
    if (++s_orders % 10000 == 0)
        QV_LOG_INFO("", "Adapter order: %s, %s, %.3f", fieldText(d.InstrumentID).c_str(), fieldText(d.OrderTime).c_str(),
                    price(d.Price));
    bool cut = false;
    copyCode(t.m_instrumentKey.m_instrumentID, d.InstrumentID);
    t.m_orderGroupID = d.OrderGroupID;
    t.m_orderIndex = d.OrderIndex;
    t.m_price = price(d.Price);
    t.m_volume = toInt32(d.Volume, cut);
    copyFlag(t.m_orderKind, d.OrderKind);
    copyFlag(t.m_functionCode, d.FunctionCode);
    stamp(d.OrderTime, sizeof d.OrderTime, t);
    if (cut) noteSaturated("L2Order", t);
    return true;
}

bool LtsL2Convert::OriginInfoToL2Trade(const _LTS_::CSecurityFtdcL2TradeField& d, L2Trade& t)
{
    if (!common(d.ExchangeID, sizeof d.ExchangeID, t)) return false;
    if (++s_trades % 10000 == 0)
        QV_LOG_INFO("", "Adapter trade: %s, %s, %.3f", fieldText(d.InstrumentID).c_str(), fieldText(d.TradeTime).c_str(),
                    price(d.Price));
    bool cut = false;
    copyCode(t.m_instrumentKey.m_instrumentID, d.InstrumentID);
    t.m_tradeGroupID = d.TradeGroupID;
    t.m_tradeIndex = d.TradeIndex;
    t.m_buyIndex = d.BuyIndex;
    t.m_sellIndex = d.SellIndex;
    t.m_tradePrice = price(d.Price);
    t.m_tradeVolume = toInt64(d.Volume, cut);
    t.m_tradeMoney = static_cast<double>(t.m_tradeVolume) * t.m_tradePrice;
    stamp(d.TradeTime, sizeof d.TradeTime, t);
    const int32_t seconds = (t.m_updateTime / 1000) % 100;
    const int32_t minutes = (t.m_updateTime / 100000) % 100;
    if (seconds > 59 || minutes > 59)
        QV_LOG_WARN("", "L2Trade time error, %s%s, %d", t.m_instrumentKey.m_exchangeID == Exchange::SSE ? "SH" : "SZ",
                    t.m_instrumentKey.m_instrumentID, static_cast<int>(t.m_updateTime));
    copyFlag(t.m_orderKind, d.OrderKind);
    copyFlag(t.m_functionCode, d.FunctionCode);
    const char* flag = t.m_buyIndex > t.m_sellIndex ? "B" : t.m_buyIndex < t.m_sellIndex ? "S" : "U";
    t.m_tradeBSFlag[0] = flag[0];
    t.m_tradeBSFlag[1] = 0;
    if (cut) noteSaturated("L2Trade", t);
    return true;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
