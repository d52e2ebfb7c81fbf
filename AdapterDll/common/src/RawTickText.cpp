#include <QV/AdapterDll/Common/RawTickText.h>

#include <QV/AdapterDll/Common/RecorderClock.h>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace QV {
namespace AdapterDll {

using namespace Base::Adapter;

const char* RawTickText::tickHead()
{
    return "exchange_time,adapter_time,hub_time,source,exchange,code,lclose,open,high,low,last_price,vol,turnover,"
           "num_trade,upper_limit_price,lower_limit_price,bid_price1,bid_price2,bid_price3,bid_price4,bid_price5,"
           "bid_price6,bid_price7,bid_price8,bid_price9,bid_price10,bid_vol1,bid_vol2,bid_vol3,bid_vol4,bid_vol5,"
           "bid_vol6,bid_vol7,bid_vol8,bid_vol9,bid_vol10,ask_price1,ask_price2,ask_price3,ask_price4,ask_price5,"
           "ask_price6,ask_price7,ask_price8,ask_price9,ask_price10,ask_vol1,ask_vol2,ask_vol3,ask_vol4,ask_vol5,"
           "ask_vol6,ask_vol7,ask_vol8,ask_vol9,ask_vol10,total_bid_vol,total_ask_vol,avg_bid_price,avg_ask_price";
}
const char* RawTickText::indexHead()
{
    return "exchange_time,adapter_time,hub_time,source,exchange,code,lclose,open,high,low,last_price,vol,turnover";
}
const char* RawTickText::queueHead()
{
    return "exchange_time,adapter_time,hub_time,source,exchange,code,buy_order,sell_order";
}
const char* RawTickText::orderHead()
{
    return "exchange_time,adapter_time,hub_time,source,exchange,code,function_code,order_kind,order_index,"
           "order_group_id,price,vol";
}
const char* RawTickText::tradeHead()
{
    return "exchange_time,adapter_time,hub_time,source,exchange,code,buy_index,sell_index,function_code,order_kind,"
           "trade_index,trade_group_id,price,vol,turnover,bsflag";
}

std::string RawTickText::exchangeText(int exchange, ExchangeColumn column)
{
    if (column == ExchangeColumn::ShanghaiShenzhen) {
        if (exchange == 5) return "SESH";
        if (exchange == 6) return "SESZ";
        return std::string();
    }
    if (exchange < 0 || exchange > 13) return std::string();
    return toName(static_cast<Exchange>(exchange));
}

void RawTickText::appendPrice(std::string& out, double value)
{
    char text[64];
    // to_chars writes what "%.6f" writes, without the locale and format parsing of printf;
    // a value too long for the buffer keeps the old, cut printf text.
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (r.ec == std::errc()) {
        out.append(text, static_cast<std::size_t>(r.ptr - text));
        return;
    }
    const int n = std::snprintf(text, sizeof text, "%.6f", value);
    if (n > 0) out.append(text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1);
}

void RawTickText::appendPriceOrEmpty(std::string& out, double value)
{
    if (value != 0) appendPrice(out, value);
}

void RawTickText::appendInt(std::string& out, long long value)
{
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<std::size_t>(r.ptr - text));
}

void RawTickText::appendField(std::string& out, const char* field, std::size_t size)
{
    out.append(field, strnlen(field, size));
}

void RawTickText::commonColumns(std::string& out, const BaseMD& r, const std::string& now, ExchangeColumn c)
{
    out.append(now, 0, 10);
    out += ' ';
    RecorderClock::appendClock(out, r.m_updateTime);
    out += ',';
    out += now;
    out += ',';
    out += now;
    out += ',';
    appendField(out, r.m_source, sizeof r.m_source);
    out += ',';
    out += exchangeText(static_cast<int>(r.m_instrumentKey.m_exchangeID), c);
    out += ',';
    appendField(out, r.m_instrumentKey.m_instrumentID, sizeof r.m_instrumentKey.m_instrumentID);
    out += ',';
}

void RawTickText::tickLine(std::string& out, const L2Tick& r, const std::string& now, ExchangeColumn c)
{
    commonColumns(out, r, now, c);
    for (double v : {r.m_preClosePrice, r.m_openPrice, r.m_highestPrice, r.m_lowestPrice, r.m_lastPrice}) {
        appendPrice(out, v);
        out += ',';
    }
    appendInt(out, r.m_tradeVolume);
    out += ',';
    appendPrice(out, r.m_tradeMoney);
    out += ',';
    appendInt(out, r.m_tradeCount);
    out += ",,,"; // upper and lower limit prices are not in the record
    for (const auto* side : {r.m_bidLevels, r.m_askLevels}) {
        for (int i = 0; i < 10; ++i) {
            appendPriceOrEmpty(out, side[i].m_price);
            out += ',';
        }
        for (int i = 0; i < 10; ++i) {
            appendInt(out, side[i].m_volume);
            out += ',';
        }
    }
    appendInt(out, r.m_bidTotalVolume);
    out += ',';
    appendInt(out, r.m_askTotalVolume);
    out += ',';
    appendPriceOrEmpty(out, r.m_bidAvgPriceW);
    out += ',';
    appendPriceOrEmpty(out, r.m_askAvgPriceW);
    out += ",\n";
}

void RawTickText::queueLine(std::string& out, const L2Tick& r, std::size_t length, const std::string& now,
                            ExchangeColumn c)
{
    commonColumns(out, r, now, c);
    const std::size_t present = length > sizeof(L2Tick) ? (length - sizeof(L2Tick)) / sizeof(int32_t) : 0;
    const std::size_t bids = r.m_level1BidCount > 0 ? static_cast<std::size_t>(r.m_level1BidCount) : 0;
    const std::size_t asks = r.m_level1AskCount > 0 ? static_cast<std::size_t>(r.m_level1AskCount) : 0;
    const char* entries = reinterpret_cast<const char*>(&r) + sizeof(L2Tick);
    auto entry = [entries](std::size_t i) {
        int32_t v;
        std::memcpy(&v, entries + i * sizeof v, sizeof v);
        return v;
    };
    for (std::size_t i = 0; i < bids && i < present; ++i) {
        if (i) out += '|';
        appendInt(out, entry(i));
    }
    out += ',';
    for (std::size_t i = 0; i < asks && bids + i < present; ++i) {
        if (i) out += '|';
        appendInt(out, entry(bids + i));
    }
    out += ",\n";
}

void RawTickText::indexLine(std::string& out, const L2Index& r, const std::string& now, ExchangeColumn c)
{
    commonColumns(out, r, now, c);
    for (double v : {r.m_preClosePrice, r.m_openPrice, r.m_highestPrice, r.m_lowestPrice, r.m_lastPrice}) {
        appendPrice(out, v);
        out += ',';
    }
    appendInt(out, r.m_volume);
    out += ',';
    appendPrice(out, r.m_turnover);
    out += ",\n";
}

void RawTickText::orderLine(std::string& out, const L2Order& r, const std::string& now, ExchangeColumn c)
{
    commonColumns(out, r, now, c);
    appendField(out, r.m_functionCode, 1);
    out += ',';
    appendField(out, r.m_orderKind, 1);
    out += ',';
    appendInt(out, r.m_orderIndex);
    out += ',';
    appendInt(out, r.m_orderGroupID);
    out += ',';
    appendPrice(out, r.m_price);
    out += ',';
    appendInt(out, r.m_volume);
    out += ",\n";
}

void RawTickText::tradeLine(std::string& out, const L2Trade& r, const std::string& now, ExchangeColumn c)
{
    commonColumns(out, r, now, c);
    appendInt(out, r.m_buyIndex);
    out += ',';
    appendInt(out, r.m_sellIndex);
    out += ',';
    appendField(out, r.m_functionCode, 1);
    out += ',';
    appendField(out, r.m_orderKind, 1);
    out += ',';
    appendInt(out, r.m_tradeIndex);
    out += ',';
    appendInt(out, r.m_tradeGroupID);
    out += ',';
    appendPrice(out, r.m_tradePrice);
    out += ',';
    appendInt(out, r.m_tradeVolume);
    out += ',';
    appendPrice(out, r.m_tradeMoney);
    out += ',';
    appendField(out, r.m_tradeBSFlag, 1);
    out += '\n';
}

} // namespace AdapterDll
} // namespace QV
