// The code conversions and record texts of the KCBP sessions, in one place.
#include "KCBPCodes.h"

#include <QV/Base/Adapter/TextField.h>

#include <cstdio>
#include <cstring>
#include <sstream>

namespace QV {
namespace Base {
namespace Adapter {

std::string ExchangeToKCBPMarket(int exchange)
{
    switch (static_cast<Exchange>(exchange)) {
    case Exchange::SSE: return "1";
    case Exchange::SZSE: return "0";
    case Exchange::CZCE: return "CZCE";
    case Exchange::CFFEX: return "CFFEX";
    case Exchange::DCE: return "DCE";
    case Exchange::SHFE: return "SHFE";
    case Exchange::HKEX: return "HKEX";
    case Exchange::SGX: return "SGX";
    case Exchange::NASDAQ: return "NASDAQ";
    case Exchange::NYSE: return "NYSE";
    case Exchange::BATS: return "BATS";
    default: return std::string();
    }
}

Exchange KCBPMarketToExchange(const std::string& market)
{
    if (market == "1") return Exchange::SSE;
    if (market == "0") return Exchange::SZSE;
    return Exchange::NA;
}

std::string ToKCBPBsflag(int orderType, int orderAttr, int direction, int exchange)
{
    const auto type = static_cast<OrderType>(orderType);
    const auto dir = static_cast<Direction>(direction);
    if (type == OrderType::Limit) {
        switch (dir) {
        case Direction::Buy: return "B";
        case Direction::Sell: return "S";
        case Direction::ETFPur: return "82";
        case Direction::ETFRed: return "84";
        case Direction::OFPur: return "2f";
        case Direction::OFRed: return "2g";
        case Direction::SFSplit: return "85";
        case Direction::SFMerge: return "86";
        case Direction::CashIn: return "89";
        case Direction::Exercise: return "7";
        default: return std::string();
        }
    }
    if (type != OrderType::Market) return std::string();
    const bool buy = dir == Direction::Buy;
    const auto attr = static_cast<OrderAttr>(orderAttr);
    if (static_cast<Exchange>(exchange) == Exchange::SSE) {
        if (attr == OrderAttr::FAK5) return buy ? "d" : "i";
        if (attr == OrderAttr::FAK5L) return buy ? "q" : "r";
        return std::string();
    }
    switch (attr) {
    case OrderAttr::FAK:
    case OrderAttr::FOK: return buy ? "e" : "j";
    case OrderAttr::FAK5: return buy ? "d" : "i";
    case OrderAttr::FollowedBestPrice: return buy ? "b" : "g";
    case OrderAttr::CounterBestPrice: return buy ? "a" : "f";
    default: return std::string();
    }
}

Direction KCBPBsflagToDirection(const std::string& bsflag)
{
    static const char* const buys[] = {"a", "b", "c", "d", "e", "q", "B"};
    static const char* const sells[] = {"f", "g", "h", "i", "j", "r", "S"};
    for (const char* b : buys)
        if (bsflag == b) return Direction::Buy;
    for (const char* s : sells)
        if (bsflag == s) return Direction::Sell;
    return Direction::NA;
}

OrderStatus KCBPOrderStatusToStatus(const std::string& s)
{
    if (s == "0" || s == "1" || s == "A" || s == "B" || s == "C" || s == "D") return OrderStatus::Submitting;
    if (s == "2" || s == "3") return OrderStatus::NoTradeQueueing;
    if (s == "4" || s == "5") return OrderStatus::PartTradedCanceled;
    if (s == "6") return OrderStatus::Canceled;
    if (s == "7") return OrderStatus::PartTradedQueueing;
    if (s == "8") return OrderStatus::AllTraded;
    if (s == "9") return OrderStatus::Error;
    return OrderStatus::NA;
}

std::string KCBPPriceText(double price)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.8f", price);
    std::string text(buf);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

std::string KCBPDefaultDouble(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string toString(const RspInfo& info)
{
    return "m_requestID:" + std::to_string(info.m_requestID) + ", m_errorID:" + std::to_string(info.m_errorID) +
           ", m_errorMsg:" + textOf(info.m_errorMsg);
}

std::string toString(const InstrumentKey& key) { return key.toString(); }

namespace {
std::string num(int v) { return std::to_string(v); }
template <class E>
std::string en(E v)
{
    return std::to_string(static_cast<int>(v));
}
} // namespace

std::string toString(const OrderInsert& o)
{
    std::string s = "m_instrumentKey:" + toString(o.m_instrumentKey);
    s += ", m_tradingDay:" + num(o.m_tradingDay) + ", m_insertTime:" + num(o.m_insertTime);
    s += ", m_frontID:" + num(o.m_frontID) + ", m_sessionID:" + num(o.m_sessionID);
    s += ", m_orderLocalRef:" + textOf(o.m_orderLocalRef) + ", m_orderSysRef:" + textOf(o.m_orderSysRef);
    s += ", m_offsetFlag:" + en(o.m_offsetFlag) + ", m_hedgeFlag:" + en(o.m_hedgeFlag) +
         ", m_direction:" + en(o.m_direction);
    s += ", m_price:" + KCBPDefaultDouble(o.m_price) + ", m_volume:" + num(o.m_volume) +
         ", m_minVolume:" + num(o.m_minVolume);
    s += ", m_stopPrice:" + KCBPDefaultDouble(o.m_stopPrice) + ", m_orderType:" + en(o.m_orderType) +
         ", m_orderAttr:" + en(o.m_orderAttr);
    s += ", m_txt:" + textOf(o.m_txt) + ", m_gtdDate:" + num(o.m_gtdDate) + ", m_gtdTime:" + num(o.m_gtdTime) +
         ", m_condType:" + en(o.m_condType);
    s += ", m_triggerPrice:" + KCBPDefaultDouble(o.m_triggerPrice) +
         ", m_spreadPrice:" + KCBPDefaultDouble(o.m_spreadPrice);
    s += ", m_condDate:" + num(o.m_condDate) + ", m_condTime:" + num(o.m_condTime) +
         ", m_currency:" + en(o.m_currency);
    return s;
}

std::string toString(const OrderCancel& c)
{
    std::string s = "m_instrumentKey:" + toString(c.m_instrumentKey);
    s += ", m_frontID:" + num(c.m_frontID) + ", m_sessionID:" + num(c.m_sessionID);
    s += ", m_orderLocalRef:" + textOf(c.m_orderLocalRef) + ", m_actionLocalRef:" + textOf(c.m_actionLocalRef);
    s += ", m_orderSysID:" + textOf(c.m_orderSysID) + ", m_txt:" + textOf(c.m_txt);
    s += ", m_direction:" + en(c.m_direction);
    return s;
}

void copyCut(char* field, std::size_t size, const std::string& text)
{
    if (size == 0) return;
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n < text.size()) {
        // Do not split a UTF-8 character: step back over continuation bytes.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), n);
}

RspInfo makeRspInfo(int errorID, const std::string& message, int requestID)
{
    RspInfo info{};
    info.m_requestID = requestID;
    info.m_errorID = errorID;
    copyCut(info.m_errorMsg, message);
    return info;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
