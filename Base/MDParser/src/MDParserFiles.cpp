// The Shanghai text quote files (MKTDT00, MKTDT03) and the DBF quote tables (SHOW2003,
// SJSHQ): walking the file images and converting their lines into the cached L1Tick of
// each code.
#include <QV/Base/MDParser/MDParser.h>

#include "FieldReader.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>

#include <cstring>

namespace QV {
namespace Base {
namespace MDParser {

using namespace QV::Base::Adapter;
using QV::Base::Common::Utils;
namespace f = field;

namespace {

constexpr unsigned kMktdt00Header = 82;
constexpr unsigned kIndexLine = 150;
constexpr unsigned kStockLine = 400;
constexpr unsigned kFundLine = 424;
constexpr unsigned kMktdt03Header = 91;
constexpr unsigned kOptionLine = 440;
constexpr unsigned kShow2003Record = 265;
constexpr unsigned kSjshqRecord = 352;

// HHMMSSmmm from "HH:MM:SS.sss" at p.
void fileTime(const char* p, char (&out)[10])
{
    const int at[9] = {0, 1, 3, 4, 6, 7, 9, 10, 11};
    for (int i = 0; i < 9; ++i) out[i] = p[at[i]];
    out[9] = '\0';
}

void setHead(L1Tick& tick, Exchange exchange, const char* code, std::size_t width)
{
    tick.m_instrumentKey.m_exchangeID = exchange;
    std::memcpy(tick.m_instrumentKey.m_instrumentID, code, width);
    f::BeijingNow now = f::beijingNow();
    tick.m_adapterDate = now.date;
    tick.m_adapterTime = now.hhmmss();
}

// Turnover and the day's prices, laid out alike in the index and stock lines of MKTDT00.
void readDayPrices(const char* line, L1Tick& tick)
{
    tick.m_turnover = f::fraction(line + 39, 16);
    tick.m_preClosePrice = f::fraction(line + 56, 11);
    tick.m_openPrice = f::fraction(line + 68, 11);
    tick.m_highestPrice = f::fraction(line + 80, 11);
    tick.m_lowestPrice = f::fraction(line + 92, 11);
    tick.m_lastPrice = f::fraction(line + 104, 11);
    tick.m_closePrice = f::fraction(line + 116, 11);
}

// With the auction flag, a record whose volume did not move is not published.
bool volumeStood(std::int64_t newVolume, std::int64_t oldVolume)
{
    double n = static_cast<double>(newVolume), o = static_cast<double>(oldVolume);
    return Utils::equals(n, o) && Utils::greater(n, 0.0);
}

// Index lines and SHOW2003 records: an index code ("000...") without volume is not published.
bool idleIndex(const L1Tick& tick)
{
    return std::strncmp(tick.m_instrumentKey.m_instrumentID, "000", 3) == 0 &&
           Utils::lessOrEqual(static_cast<double>(tick.m_volume), 0.0);
}

} // namespace

int MDParser::convertIndexRecord(const char* line, L1Tick& tick, bool auction)
{
    setHead(tick, Exchange::SSE, line + 6, 6);
    std::int64_t oldVolume = tick.m_volume;
    // Cumulative volumes outgrow 32 bits on busy days: read them whole.
    tick.m_volume = f::whole64(line + 22, 16);
    readDayPrices(line, tick);
    if (auction && volumeStood(tick.m_volume, oldVolume)) return -1;
    return idleIndex(tick) ? -1 : 0;
}

int MDParser::convertStockRecord(const char* line, L1Tick& tick, bool auction, bool fund)
{
    setHead(tick, Exchange::SSE, line + 6, 6);
    std::int64_t oldVolume = tick.m_volume;
    tick.m_volume = f::fractionToWhole(line + 22, 16);
    readDayPrices(line, tick);
    tick.m_bidPrice[0] = f::fraction(line + 128, 11);
    tick.m_askPrice[0] = f::fraction(line + 153, 11);
    if (auction && volumeStood(tick.m_volume, oldVolume)) return -1;
    for (int k = 0; k < 5; ++k) {
        tick.m_bidVolume[k] = f::whole32(line + 140 + 50 * k, 12);
        tick.m_askVolume[k] = f::whole32(line + 165 + 50 * k, 12);
    }
    for (int k = 1; k < 5; ++k) {
        tick.m_bidPrice[k] = f::fraction(line + 128 + 50 * k, 11);
        tick.m_askPrice[k] = f::fraction(line + 153 + 50 * k, 11);
    }
    if (fund) {
        tick.m_etfPreIOPV = f::fraction(line + 378, 11);
        tick.m_etfIOPV = f::fraction(line + 390, 11);
    }
    tick.m_tradingPhase = line[fund ? 402 : 378];
    return 0;
}

int MDParser::convertOptionRecord(const char* line, L1Tick& tick)
{
    tick.m_instrumentKey.m_exchangeID = Exchange::SSE;
    std::memset(tick.m_instrumentKey.m_instrumentID, 0, 8);
    std::memcpy(tick.m_instrumentKey.m_instrumentID, line + 6, 8);
    f::BeijingNow now = f::beijingNow();
    tick.m_adapterDate = now.date;
    tick.m_adapterTime = now.hhmmss();
    tick.m_openInterest = f::whole32(line + 15, 12);
    tick.m_volume = f::whole64(line + 28, 16);
    tick.m_turnover = f::fraction(line + 45, 16);
    tick.m_preClosePrice = f::fraction(line + 62, 11);
    tick.m_openPrice = f::fraction(line + 74, 11);
    tick.m_highestPrice = f::fraction(line + 111, 11);
    tick.m_lowestPrice = f::fraction(line + 123, 11);
    tick.m_lastPrice = f::fraction(line + 135, 11);
    for (int k = 0; k < 5; ++k) {
        tick.m_bidPrice[k] = f::fraction(line + 147 + 50 * k, 11);
        tick.m_bidVolume[k] = f::whole32(line + 159 + 50 * k, 12);
        tick.m_askPrice[k] = f::fraction(line + 172 + 50 * k, 11);
        tick.m_askVolume[k] = f::whole32(line + 184 + 50 * k, 12);
    }
    tick.m_settlementPrice = f::fraction(line + 397, 11);
    return 0;
}

int MDParser::convertShow2003(const char* r, L1Tick& tick, bool auction)
{
    setHead(tick, Exchange::SSE, r + 1, 6);
    std::int64_t oldVolume = tick.m_volume;
    tick.m_volume = f::whole64(r + 83, 10);
    tick.m_turnover = f::fraction(r + 31, 12);
    tick.m_preClosePrice = f::fraction(r + 15, 8);
    tick.m_openPrice = f::fraction(r + 23, 8);
    tick.m_highestPrice = f::fraction(r + 43, 8);
    tick.m_lowestPrice = f::fraction(r + 51, 8);
    tick.m_lastPrice = f::fraction(r + 59, 8);
    tick.m_bidPrice[0] = f::fraction(r + 67, 8);
    tick.m_askPrice[0] = f::fraction(r + 75, 8);
    if (auction && volumeStood(tick.m_volume, oldVolume)) return -1;
    // Levels 2 to 5 lie in the table's own order, not level by level.
    static const int kBid[5][2] = {{-1, 101}, {111, 119}, {129, 137}, {193, 201}, {211, 219}};
    static const int kAsk[5][2] = {{-1, 147}, {157, 165}, {175, 183}, {229, 237}, {247, 255}};
    for (int k = 0; k < 5; ++k) {
        if (kBid[k][0] >= 0) tick.m_bidPrice[k] = f::fraction(r + kBid[k][0], 8);
        tick.m_bidVolume[k] = f::whole32(r + kBid[k][1], 10);
        if (kAsk[k][0] >= 0) tick.m_askPrice[k] = f::fraction(r + kAsk[k][0], 8);
        tick.m_askVolume[k] = f::whole32(r + kAsk[k][1], 10);
    }
    return idleIndex(tick) ? -1 : 0;
}

int MDParser::convertSjshqStruct(const char* r, L1Tick& tick, bool auction)
{
    setHead(tick, Exchange::SZSE, r + 1, 6);
    tick.m_preClosePrice = f::fraction(r + 15, 9);
    tick.m_openPrice = f::fraction(r + 24, 9);
    tick.m_lastPrice = f::fraction(r + 33, 9);
    std::int64_t volume = f::whole64(r + 42, 12);
    if (auction && Utils::equals(static_cast<double>(volume), static_cast<double>(tick.m_volume))) return -1;
    tick.m_volume = volume;
    tick.m_turnover = f::fraction(r + 54, 17);
    tick.m_highestPrice = f::fraction(r + 80, 9);
    tick.m_lowestPrice = f::fraction(r + 89, 9);
    tick.m_openInterest = f::whole32(r + 130, 12);
    for (int k = 0; k < 5; ++k) {
        tick.m_askPrice[4 - k] = f::fraction(r + 142 + 21 * k, 9);
        tick.m_askVolume[4 - k] = f::whole32(r + 151 + 21 * k, 12);
        tick.m_bidPrice[k] = f::fraction(r + 247 + 21 * k, 9);
        tick.m_bidVolume[k] = f::whole32(r + 256 + 21 * k, 12);
    }
    return 0;
}

void MDParser::handleRawMKTDT00(const char* data, unsigned int length)
{
    // The header carries the date and the file time; a shorter image has no lines either.
    if (length < kMktdt00Header) {
        QV_LOG_INFO("", "handleRawMKTDT00数据格式错误 len:%u", length);
        return;
    }
    char t[10];
    fileTime(data + 58, t);
    const std::int32_t date = static_cast<std::int32_t>(f::whole64(data + 49, 8));
    const std::int32_t time = static_cast<std::int32_t>(f::whole64(t, 9));
    const bool afterClose = std::strcmp(t, "150000000") >= 0;
    const bool preOpen = std::strcmp(t, "092500000") >= 0 && std::strcmp(t, "093000000") < 0;

    unsigned pos = kMktdt00Header;
    std::size_t lineNo = 0;
    auto kindAt = [&](const char* kind, unsigned width) {
        return pos + width <= length && std::memcmp(data + pos, kind, 5) == 0;
    };

    while (kindAt("MD001", kIndexLine)) {
        const char* line = data + pos;
        L1Tick& tick = *lineEntry(lineNo++, line + 6).tick;
        tick.m_tradingDay = date;
        tick.m_updateTime = time;
        if (convertIndexRecord(line, tick, preOpen || afterClose) == 0) {
            bool publish = true;
            if (afterClose) {
                publish = false;
                for (const std::string& code : m_quoteL1Codes) {
                    if (code == tick.m_instrumentKey.m_instrumentID) {
                        publish = true;
                        break;
                    }
                }
            }
            if (publish) transL1Tick(&tick);
        }
        pos += kIndexLine;
    }
    if (afterClose) return;

    struct Section {
        const char* kind;
        unsigned width;
        bool fund;
    };
    static const Section kSections[] = {{"MD002", kStockLine, false}, {"MD003", kStockLine, false}, {"MD004", kFundLine, true}};
    for (const Section& s : kSections) {
        while (kindAt(s.kind, s.width)) {
            const char* line = data + pos;
            LineEntry& entry = lineEntry(lineNo++, line + 6);
            L1Tick& tick = *entry.tick;
            tick.m_tradingDay = date;
            tick.m_updateTime = time;
            if (convertStockRecord(line, tick, preOpen, s.fund) == 0) {
                transL1Tick(&tick);
                // As convertToSHInsStatus, with the line's status entry instead of a look-up.
                if (!entry.status) entry.status = convertToInstrumentStatus(tick).get();
                else stampStatus(*entry.status, tick);
                applyStatus(*entry.status, tick, shPhaseStatus(line + (s.fund ? 402 : 378)));
            }
            pos += s.width;
        }
    }
}

void MDParser::handleRawMKTDT03(const char* data, unsigned int length)
{
    if (length < kMktdt03Header || (length - kMktdt03Header) % kOptionLine != 0) {
        QV_LOG_INFO("", "handleRawMKTDT03数据格式错误 len:%d", static_cast<int>(length));
        return;
    }
    char t[10];
    fileTime(data + 67, t);
    const std::int32_t time = static_cast<std::int32_t>(f::whole64(t, 9));
    const unsigned lines = (length - kMktdt03Header) / kOptionLine;
    for (unsigned i = 0; i < lines; ++i) {
        const char* line = data + kMktdt03Header + i * kOptionLine;
        m_code.assign(line + 6, 8);
        L1Tick& tick = tickEntry(m_shTicks, m_code);
        convertOptionRecord(line, tick);
        tick.m_updateTime = time;
        transL1Tick(&tick);
    }
}

void MDParser::handleRawSHDBF(const char* data, unsigned int length)
{
    if (length % kShow2003Record != 0) {
        QV_LOG_INFO("", "handleRawSHDBF数据格式错误");
        return;
    }
    const unsigned n = length / kShow2003Record;
    if (n <= 1) return;
    const std::int32_t time = static_cast<std::int32_t>(f::whole64(data + 7, 6));
    const std::int32_t date = static_cast<std::int32_t>(f::whole64(data + 43, 8));
    const bool auction = time >= 92500 && time < 93000;
    for (unsigned i = 1; i < n; ++i) {
        const char* r = data + i * kShow2003Record;
        m_code.assign(r + 1, 6);
        L1Tick& tick = tickEntry(m_shTicks, m_code);
        tick.m_tradingDay = date;
        tick.m_updateTime = time;
        if (convertShow2003(r, tick, auction) == 0) transL1Tick(&tick);
    }
}

void MDParser::handleRawSJSHQ(const char* data, unsigned int length)
{
    if (length % kSjshqRecord != 0) {
        QV_LOG_INFO("", "handleRawSJSHQ数据格式错误");
        return;
    }
    const unsigned n = length / kSjshqRecord;
    if (n <= 1) return;
    const std::int32_t time = static_cast<std::int32_t>(f::whole64(data + 71, 9));
    const std::int32_t date = static_cast<std::int32_t>(f::whole64(data + 7, 8));
    const double factor = f::fraction(data + 15, 9);
    const bool auction = time >= 92500 && time <= 92999;
    const bool scaled = !Utils::equals(factor, 1.0);
    for (unsigned i = 1; i < n; ++i) {
        const char* r = data + i * kSjshqRecord;
        m_code.assign(r + 1, 6);
        L1Tick& tick = tickEntry(m_szTicks, m_code);
        tick.m_tradingDay = date;
        tick.m_updateTime = time;
        int accepted = convertSjshqStruct(r, tick, auction);
        if (scaled) {
            tick.m_preClosePrice = tick.m_preClosePrice * factor;
            tick.m_openPrice = tick.m_openPrice * factor;
            tick.m_highestPrice = tick.m_highestPrice * factor;
            tick.m_lowestPrice = tick.m_lowestPrice * factor;
            tick.m_lastPrice = tick.m_lastPrice * factor;
        }
        if (accepted == 0) transL1Tick(&tick);
    }
}

} // namespace MDParser
} // namespace Base
} // namespace QV
