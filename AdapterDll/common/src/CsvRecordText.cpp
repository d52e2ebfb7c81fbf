#include <QV/AdapterDll/Common/CsvRecordText.h>

#include <QV/AdapterDll/Common/RawTickText.h>
#include <QV/AdapterDll/Common/RecordTypeName.h>

#include <cstdio>

namespace QV {
namespace Base {
namespace Adapter {

using AdapterDll::RawTickText;

namespace {
void price(std::string& out, double v) { RawTickText::appendPrice(out, v); }
void priceOrEmpty(std::string& out, double v) { RawTickText::appendPriceOrEmpty(out, v); }
void integer(std::string& out, long long v) { RawTickText::appendInt(out, v); }
void nine(std::string& out, int32_t v)
{
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%09d", v);
    if (n > 0) out.append(text, static_cast<std::size_t>(n));
}
void phase(std::string& out, char c)
{
    out += "c_";
    integer(out, static_cast<unsigned char>(c));
}
void c(std::string& out) { out += ','; }

void common(std::string& out, const BaseMD& r, int64_t saveDateTime)
{
    integer(out, r.m_tradingDay);
    c(out);
    nine(out, r.m_updateTime);
    c(out);
    integer(out, r.m_adapterDate);
    c(out);
    nine(out, r.m_adapterTime);
    c(out);
    integer(out, saveDateTime);
    c(out);
    RawTickText::appendField(out, r.m_source, sizeof r.m_source);
    c(out);
    const int ex = static_cast<int>(r.m_instrumentKey.m_exchangeID);
    if (ex >= 0 && ex <= 21) out += toName(static_cast<Exchange>(ex));
    c(out);
    RawTickText::appendField(out, r.m_instrumentKey.m_instrumentID, sizeof r.m_instrumentKey.m_instrumentID);
    c(out);
}

void l1(std::string& out, const L1Tick& r)
{
    price(out, r.m_preSettlementPrice), c(out);
    price(out, r.m_preClosePrice), c(out);
    integer(out, r.m_preOpenInterest), c(out);
    price(out, r.m_openPrice), c(out);
    price(out, r.m_highestPrice), c(out);
    price(out, r.m_lowestPrice), c(out);
    price(out, r.m_lastPrice), c(out);
    out += "0,";
    integer(out, r.m_volume), c(out);
    price(out, r.m_turnover), c(out);
    integer(out, r.m_openInterest), c(out);
    price(out, r.m_closePrice), c(out);
    price(out, r.m_settlementPrice), c(out);
    price(out, r.m_upperLimitPrice), c(out);
    price(out, r.m_lowerLimitPrice), c(out);
    for (int i = 0; i < 5; ++i) priceOrEmpty(out, r.m_bidPrice[i]), c(out), integer(out, r.m_bidVolume[i]), c(out);
    for (int i = 0; i < 5; ++i) priceOrEmpty(out, r.m_askPrice[i]), c(out), integer(out, r.m_askVolume[i]), c(out);
    integer(out, r.m_lastTradeTime), c(out);
    price(out, r.m_etfPreIOPV), c(out);
    price(out, r.m_etfIOPV), c(out);
    phase(out, r.m_tradingPhase);
}

void index(std::string& out, const L2Index& r)
{
    out += "0.0,";
    price(out, r.m_preClosePrice), c(out);
    out += "0,";
    price(out, r.m_openPrice), c(out);
    price(out, r.m_highestPrice), c(out);
    price(out, r.m_lowestPrice), c(out);
    price(out, r.m_lastPrice), c(out);
    integer(out, r.m_tradeCount), c(out);
    integer(out, r.m_volume), c(out);
    price(out, r.m_turnover), c(out);
    out += "0,";
    price(out, r.m_closePrice), c(out);
    out += "0.0,0.0,0.0,";
    for (int i = 0; i < 10; ++i) out += ",0,";
    out += "0,0.0,0.0,c_0";
}

void l2(std::string& out, const L2Tick& r)
{
    for (double v : {r.m_openPrice, r.m_highestPrice, r.m_lowestPrice, r.m_lastPrice, r.m_closePrice,
                     r.m_preClosePrice, r.m_etfIOPV})
        price(out, v), c(out);
    integer(out, r.m_etfBidCount), c(out);
    integer(out, r.m_etfBidVolume), c(out);
    price(out, r.m_etfBidMoney), c(out);
    integer(out, r.m_etfAskCount), c(out);
    integer(out, r.m_etfAskVolume), c(out);
    price(out, r.m_etfAskMoney), c(out);
    integer(out, r.m_yieldToMaturity), c(out);
    integer(out, r.m_tradeCount), c(out);
    integer(out, r.m_tradeVolume), c(out);
    price(out, r.m_tradeMoney), c(out);
    integer(out, r.m_bidTotalLevel), c(out);
    integer(out, r.m_bidTotalCount), c(out);
    integer(out, r.m_bidTotalVolume), c(out);
    price(out, r.m_bidAvgPriceW), c(out);
    price(out, r.m_bidAvgPriceW2), c(out);
    integer(out, r.m_bidTradeMaxDuration), c(out);
    integer(out, r.m_bidCancelCount), c(out);
    integer(out, r.m_bidCancelVolume), c(out);
    price(out, r.m_bidCancelMoney), c(out);
    integer(out, r.m_askTotalLevel), c(out);
    integer(out, r.m_askTotalCount), c(out);
    integer(out, r.m_askTotalVolume), c(out);
    price(out, r.m_askAvgPriceW), c(out);
    price(out, r.m_askAvgPriceW2), c(out);
    integer(out, r.m_askTradeMaxDuration), c(out);
    integer(out, r.m_askCancelCount), c(out);
    integer(out, r.m_askCancelVolume), c(out);
    price(out, r.m_askCancelMoney), c(out);
    integer(out, r.m_bidLevelCount), c(out);
    integer(out, r.m_askLevelCount), c(out);
    phase(out, r.m_tradingPhase), c(out);
    for (const auto* side : {r.m_bidLevels, r.m_askLevels})
        for (int i = 0; i < 10; ++i)
            priceOrEmpty(out, side[i].m_price), c(out), integer(out, side[i].m_volume), c(out),
                integer(out, side[i].m_count), c(out);
    integer(out, r.m_level1BidCount), c(out);
    integer(out, r.m_level1AskCount), c(out);
    c(out); // level1OrderDetail stays empty
}

void order(std::string& out, const L2Order& r)
{
    integer(out, r.m_orderGroupID), c(out);
    integer(out, r.m_orderIndex), c(out);
    price(out, r.m_price), c(out);
    integer(out, r.m_volume), c(out);
    RawTickText::appendField(out, r.m_orderKind, 1), c(out);
    RawTickText::appendField(out, r.m_functionCode, 1);
}

void trade(std::string& out, const L2Trade& r)
{
    integer(out, r.m_tradeGroupID), c(out);
    integer(out, r.m_tradeIndex), c(out);
    integer(out, r.m_buyIndex), c(out);
    integer(out, r.m_sellIndex), c(out);
    price(out, r.m_tradePrice), c(out);
    integer(out, r.m_tradeVolume), c(out);
    price(out, r.m_tradeMoney), c(out);
    RawTickText::appendField(out, r.m_orderKind, 1), c(out);
    RawTickText::appendField(out, r.m_functionCode, 1), c(out);
    RawTickText::appendField(out, r.m_tradeBSFlag, 1);
}

void replaceAll(std::string& text, const std::string& token, const std::string& by)
{
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size()))
        text.replace(at, token.size(), by);
}
} // namespace

const char* CsvRecordText::head(int kind)
{
    switch (kind) {
    case 1001:
        return "tradingDay,updateTime,adapterDate,adapterTime,saveDateTime,source,exchangeID,instrumentID,"
               "preSettlementPrice,preClosePrice,preOpenInterest,openPrice,highestPrice,lowestPrice,lastPrice,"
               "tradeCount,volume,turnover,openInterest,closePrice,setttlementPrice,upperLimitPrice,lowerLimitPrice,"
               "bidPrice1,bidVolume1,bidPrice2,bidVolume2,bidPrice3,bidVolume3,bidPrice4,bidVolume4,bidPrice5,"
               "bidVolume5,askPrice1,askVolume1,askPrice2,askVolume2,askPrice3,askVolume3,askPrice4,askVolume4,"
               "askPrice5,askVolume5,lastTradeTime,etfPreIOPV,etfIOPV,tradingPhase";
    case 1004:
        return "tradingDay,updateTime,adapterDate,adapterTime,saveDateTime,source,exchangeID,instrumentID,openPrice,"
               "highestPrice,lowestPrice,lastPrice,closePrice,preClosePrice,etfIOPV,etfBidCount,etfBidVolume,"
               "etfBidMoney,etfAskCount,etfAskVolume,etfAskMoney,yieldToMaturity,tradeCount,tradeVolume,tradeMoney,"
               "bidTotalLevel,bidTotalCount,bidTotalVolume,bidAvgPriceW,bidAvgPriceW2,bidTradeMaxDuration,"
               "bidCancelCount,bidCancelVolume,bidCancelMoney,askTotalLevel,askTotalCount,askTotalVolume,"
               "askAvgPriceW,askAvgPriceW2,askTradeMaxDuration,askCancelCount,askCancelVolume,askCancelMoney,"
               "bidLevelCount,askLevelCount,tradingPhase,bidPrice1,bidVolume1,bidCount1,bidPrice2,bidVolume2,"
               "bidCount2,bidPrice3,bidVolume3,bidCount3,bidPrice4,bidVolume4,bidCount4,bidPrice5,bidVolume5,"
               "bidCount5,bidPrice6,bidVolume6,bidCount6,bidPrice7,bidVolume7,bidCount7,bidPrice8,bidVolume8,"
               "bidCount8,bidPrice9,bidVolume9,bidCount9,bidPrice10,bidVolume10,bidCount10,askPrice1,askVolume1,"
               "askCount1,askPrice2,askVolume2,askCount2,askPrice3,askVolume3,askCount3,askPrice4,askVolume4,"
               "askCount4,askPrice5,askVolume5,askCount5,askPrice6,askVolume6,askCount6,askPrice7,askVolume7,"
               "askCount7,askPrice8,askVolume8,askCount8,askPrice9,askVolume9,askCount9,askPrice10,askVolume10,"
               "askCount10,level1BidCount,level1AskCount,level1OrderDetail";
    case 1005:
        return "tradingDay,updateTime,adapterDate,adapterTime,saveDateTime,source,exchangeID,instrumentID,"
               "orderGroupID,orderIndex,price,volume,orderKind,functionCode";
    case 1006:
        return "tradingDay,updateTime,adapterDate,adapterTime,saveDateTime,source,exchangeID,instrumentID,"
               "tradeGroupID,tradeIndex,buyIndex,sellIndex,tradePrice,tradeVolume,tradeMoney,orderKind,functionCode,"
               "tradeBSFlag";
    default:
        return "UNKNOWN_CSV_HEAD";
    }
}

bool CsvRecordText::line(std::string& out, const BaseMD& record, int64_t saveDateTime)
{
    const int type = static_cast<int>(record.m_type);
    if (type != 1001 && (type < 1003 || type > 1006)) return false;
    common(out, record, saveDateTime);
    switch (type) {
    case 1001: l1(out, static_cast<const L1Tick&>(record)); break;
    case 1003: index(out, static_cast<const L2Index&>(record)); break;
    case 1004: l2(out, static_cast<const L2Tick&>(record)); break;
    case 1005: order(out, static_cast<const L2Order&>(record)); break;
    default: trade(out, static_cast<const L2Trade&>(record)); break;
    }
    out += '\n';
    return true;
}

std::string CsvRecordText::directory(const std::string& pattern, int day)
{
    char d[16];
    std::snprintf(d, sizeof d, "%08d", day);
    const std::string text(d);
    std::string out = pattern;
    replaceAll(out, "YYYYMMDD", text);
    replaceAll(out, "YYYY", text.substr(0, 4));
    replaceAll(out, "MMDD", text.substr(4, 4));
    return out;
}

std::string CsvRecordText::fileName(int day, int kind, const std::string& source, const std::string& host)
{
    return std::to_string(day) + "_" + recordTypeName(kind) + "_" + source + "@" + host + ".csv";
}

} // namespace Adapter
} // namespace Base
} // namespace QV
