#include "TdfConvert.h"

#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Common/LogMacros.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {
namespace {

template <typename Record>
void head(Record& r, MsgType type, const std::string& source, const char (&windCode)[32], const char (&code)[32])
{
    std::memset(&r, 0, sizeof r);
    r.m_type = type;
    r.m_length = static_cast<int32_t>(sizeof r);
    setSource(r.m_source, source);
    r.m_instrumentKey.m_exchangeID = TdfConvert::exchangeFromWindCode(windCode, sizeof windCode);
    std::memcpy(r.m_instrumentKey.m_instrumentID, code, strnlen(code, sizeof r.m_instrumentKey.m_instrumentID - 1));
    QV::AdapterDll::RecorderClock::localDateTime(0, r.m_adapterDate, r.m_adapterTime);
}

double price(uint32_t v) { return v / 10000.0; }
double price(int32_t v) { return v / 10000.0; }

long long toInt(const std::string& s) { return s.empty() ? 0 : std::strtoll(s.c_str(), nullptr, 10); }
double toDouble(const std::string& s) { return s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr); }
// A decimal volume cut to a whole number; out-of-range texts saturate, NaN gives 0.
int64_t toVolume(const std::string& s)
{
    const double v = toDouble(s);
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

Exchange exchangeColumn(const std::string& text)
{
    // The recorder writes SESH/SESZ; earlier files carry SZSE or SSE.
    if (text == "SESH" || text == "SSE" || text == "SH") return Exchange::SSE;
    if (text == "SESZ" || text == "SZSE" || text == "SZ") return Exchange::SZSE;
    return Exchange::NA;
}

} // namespace

std::string TdfConvert::marketOf(const char* windCode, std::size_t size)
{
    const std::string code(windCode, strnlen(windCode, size));
    const auto dot = code.find('.');
    return dot == std::string::npos ? std::string() : code.substr(dot + 1);
}

Exchange TdfConvert::exchangeFromWindCode(const char* windCode, std::size_t size)
{
    const std::string suffix = marketOf(windCode, size);
    if (suffix == "SZ") return Exchange::SZSE;
    if (suffix == "SH") return Exchange::SSE;
    QV_LOG_ERROR("", "convert exchange fail, origin = %s", suffix.c_str());
    return Exchange::NA;
}

bool TdfConvert::marketDataToL2Tick(L2Tick& r, const std::string& source, const TDF_MARKET_DATA& d)
{
    if (d.nStatus == 0 || d.nPreClose == 0) return false;
    head(r, MsgType::L2Tick, source, d.szWindCode, d.szCode);
    r.m_tradingDay = d.nTradingDay;
    r.m_updateTime = d.nTime;
    r.m_preClosePrice = price(d.nPreClose);
    r.m_openPrice = price(d.nOpen);
    r.m_highestPrice = price(d.nHigh);
    r.m_lowestPrice = price(d.nLow);
    r.m_lastPrice = price(d.nMatch);
    for (int i = 0; i < 10; ++i) {
        r.m_askLevels[i].m_price = price(d.nAskPrice[i]);
        r.m_askLevels[i].m_volume = d.nAskVol[i];
        r.m_askLevels[i].m_count = 1;
        r.m_bidLevels[i].m_price = price(d.nBidPrice[i]);
        r.m_bidLevels[i].m_volume = d.nBidVol[i];
        r.m_bidLevels[i].m_count = 1;
    }
    r.m_tradeCount = d.nNumTrades;
    r.m_tradeVolume = d.iVolume;
    r.m_tradeMoney = static_cast<double>(d.iTurnover);
    r.m_bidTotalVolume = d.nTotalBidVol;
    r.m_askTotalVolume = d.nTotalAskVol;
    r.m_bidAvgPriceW = price(d.nWeightedAvgBidPrice);
    r.m_askAvgPriceW = price(d.nWeightedAvgAskPrice);
    r.m_etfIOPV = price(d.nIOPV);
    r.m_yieldToMaturity = d.nYieldToMaturity;
    r.m_bidLevelCount = 10;
    r.m_askLevelCount = 10;
    return true;
}

void TdfConvert::indexDataToL2Index(L2Index& r, const std::string& source, const TDF_INDEX_DATA& d)
{
    head(r, MsgType::L2Index, source, d.szWindCode, d.szCode);
    r.m_tradingDay = d.nTradingDay;
    r.m_updateTime = d.nTime;
    r.m_openPrice = price(d.nOpenIndex);
    r.m_highestPrice = price(d.nHighIndex);
    r.m_lowestPrice = price(d.nLowIndex);
    r.m_lastPrice = price(d.nLastIndex);
    r.m_volume = d.iTotalVolume;
    r.m_turnover = static_cast<double>(d.iTurnover) * 100;
    r.m_preClosePrice = price(d.nPreCloseIndex);
}

void TdfConvert::transactionToL2Trade(L2Trade& r, const std::string& source, const TDF_TRANSACTION& d)
{
    head(r, MsgType::L2Trade, source, d.szWindCode, d.szCode);
    r.m_tradingDay = d.nActionDay;
    r.m_updateTime = d.nTime;
    r.m_tradeIndex = d.nIndex;
    r.m_tradePrice = price(d.nPrice);
    r.m_tradeVolume = d.nVolume;
    r.m_tradeMoney = d.nTurnover;
    switch (d.nBSFlag) {
    case ' ': r.m_tradeBSFlag[0] = 'N'; break;
    case 'A': r.m_tradeBSFlag[0] = 'S'; break;
    case 'B': r.m_tradeBSFlag[0] = 'B'; break;
    default: r.m_tradeBSFlag[0] = static_cast<char>(d.nBSFlag & 0xff);
    }
    r.m_orderKind[0] = d.chOrderKind;
    r.m_functionCode[0] = d.chFunctionCode == '0' ? 'F' : d.chFunctionCode == 'C' ? '4' : d.chFunctionCode;
    r.m_sellIndex = d.nAskOrder;
    r.m_buyIndex = d.nBidOrder;
}

void TdfConvert::orderToL2Order(L2Order& r, const std::string& source, const TDF_ORDER& d)
{
    head(r, MsgType::L2Order, source, d.szWindCode, d.szCode);
    r.m_tradingDay = d.nActionDay;
    r.m_updateTime = d.nTime;
    r.m_orderIndex = d.nOrder;
    r.m_price = price(d.nPrice);
    r.m_volume = d.nVolume;
    r.m_orderKind[0] = d.chOrderKind == '0' ? '2' : d.chOrderKind;
    r.m_functionCode[0] = d.chFunctionCode == 'B' ? '1' : d.chFunctionCode == 'S' ? '2' : d.chFunctionCode;
}

bool TdfConvert::nextCsvField(const std::string& line, std::size_t& pos, std::string& field)
{
    if (pos >= line.size()) {
        field.clear();
        pos = line.size();
        return false;
    }
    const auto comma = line.find(',', pos);
    const auto end = comma == std::string::npos ? line.size() : comma;
    field.assign(line, pos, end - pos);
    pos = comma == std::string::npos ? line.size() : comma + 1;
    return !field.empty();
}

int32_t TdfConvert::parseLineTime(const std::string& t)
{
    auto num = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n && i < t.size(); ++i)
            if (t[i] >= '0' && t[i] <= '9') v = v * 10 + (t[i] - '0');
        return v;
    };
    return num(11, 2) * 10000000 + num(14, 2) * 100000 + num(17, 2) * 1000 + num(20, 3);
}

int64_t TdfConvert::millisecondsOfDay(int32_t t)
{
    return (t / 10000000) * 3600000LL + (t / 100000 % 100) * 60000LL + (t % 100000);
}

bool TdfConvert::parseTickLine(const std::string& line, L2Tick& r, ReplayState& state, double speed)
{
    std::memset(&r, 0, sizeof r);
    r.m_type = MsgType::L2Tick;
    r.m_length = static_cast<int32_t>(sizeof r);
    std::size_t pos = 0;
    std::string f;
    if (nextCsvField(line, pos, f)) {
        if (f.size() != 26) return false;
        r.m_updateTime = parseLineTime(f);
        const int64_t gap = millisecondsOfDay(r.m_updateTime) - millisecondsOfDay(state.previousTime);
        int32_t pause = 1;
        if (speed > 0) {
            const double scaled = static_cast<double>(gap) / speed;
            if (scaled >= 2000) pause = 2000;
            else if (scaled >= 1) pause = static_cast<int32_t>(scaled);
        }
        state.pauseMs = pause;
        state.previousTime = r.m_updateTime;
    }
    nextCsvField(line, pos, f); // adapter_time
    nextCsvField(line, pos, f); // hub_time
    if (nextCsvField(line, pos, f)) std::memcpy(r.m_source, f.data(), std::min<std::size_t>(f.size(), sizeof r.m_source));
    nextCsvField(line, pos, f);
    r.m_instrumentKey.m_exchangeID = exchangeColumn(f);
    if (nextCsvField(line, pos, f))
        std::memcpy(r.m_instrumentKey.m_instrumentID, f.data(),
                    std::min<std::size_t>(f.size(), sizeof r.m_instrumentKey.m_instrumentID - 1));
    double prices[5];
    for (double& v : prices) {
        nextCsvField(line, pos, f);
        v = toDouble(f);
    }
    r.m_preClosePrice = prices[0];
    r.m_openPrice = prices[1];
    r.m_highestPrice = prices[2];
    r.m_lowestPrice = prices[3];
    r.m_lastPrice = prices[4];
    nextCsvField(line, pos, f);
    r.m_tradeVolume = toInt(f);
    nextCsvField(line, pos, f);
    r.m_tradeMoney = toDouble(f);
    nextCsvField(line, pos, f);
    r.m_tradeCount = toInt(f);
    nextCsvField(line, pos, f); // upper limit
    nextCsvField(line, pos, f); // lower limit
    for (int s = 0; s < 2; ++s) {
        PriceLevel* side = s == 0 ? r.m_bidLevels : r.m_askLevels;
        for (int i = 0; i < 10; ++i) {
            nextCsvField(line, pos, f);
            side[i].m_price = toDouble(f);
        }
        for (int i = 0; i < 10; ++i) {
            nextCsvField(line, pos, f);
            side[i].m_volume = toVolume(f);
            side[i].m_count = 1;
        }
    }
    nextCsvField(line, pos, f);
    r.m_bidTotalVolume = toInt(f);
    nextCsvField(line, pos, f);
    r.m_askTotalVolume = toInt(f);
    nextCsvField(line, pos, f);
    r.m_bidAvgPriceW = toDouble(f);
    nextCsvField(line, pos, f);
    r.m_askAvgPriceW = toDouble(f);
    return true;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
