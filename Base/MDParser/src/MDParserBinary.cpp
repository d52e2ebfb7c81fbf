// The Shenzhen binary stream: framing through SZBinaryBuffer, then the stock snapshot
// 300111, the index snapshot 309011, the order 300192 and the trade 300191. Messages are
// read where they lie in the buffer; fields are big-endian.
#include <QV/Base/MDParser/MDParser.h>

#include "FieldReader.h"
#include <QV/Base/MDParser/SZBinaryBuffer.h>

#include <QV/Base/Common/LogMacros.h>

#include <cstring>
#include <limits>

namespace QV {
namespace Base {
namespace MDParser {

using namespace QV::Base::Adapter;
namespace f = field;

namespace {

constexpr unsigned kSnapshotHead = 73;
constexpr unsigned kEntriesStart = 77;
constexpr unsigned kEntryFixed = 32;
constexpr unsigned kIndexEntry = 10;
constexpr unsigned kOrderEnd = 59;
constexpr unsigned kTradeEnd = 74;

// Security code up to its first blank or NUL, at most 8 characters.
void szFillInstrumentKey(BaseMD& md, const char* code)
{
    md.m_instrumentKey.m_exchangeID = Exchange::SZSE;
    std::size_t n = 0;
    while (n < 8 && code[n] != ' ' && code[n] != '\0') ++n;
    std::memcpy(md.m_instrumentKey.m_instrumentID, code, n);
    md.m_instrumentKey.m_instrumentID[n] = '\0';
}

void szFillExchangDateTime(BaseMD& md, std::int64_t stamp)
{
    md.m_tradingDay = static_cast<std::int32_t>(stamp / 1000000000LL);
    md.m_updateTime = static_cast<std::int32_t>(stamp % 1000000000LL);
}

void szFillAdapterDateTime(BaseMD& md)
{
    f::BeijingNow now = f::beijingNow();
    md.m_adapterDate = now.date;
    md.m_adapterTime = now.hhmmssmmm;
}

void fillHead(BaseMD& md, const char* message, int codeAt, int stampAt, bool positiveOnly)
{
    szFillInstrumentKey(md, message + codeAt);
    szFillExchangDateTime(md, positiveOnly ? f::ntoh_int64(message + stampAt) : f::be64(message + stampAt));
    szFillAdapterDateTime(md);
}

// Quantities that do not fit their record field saturate; the log tells why a figure is flat.
std::int32_t fit32(std::int64_t v, const char* what)
{
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min()) {
        QV_LOG_WARN("", "%s %lld does not fit 32 bits, saturated", what, static_cast<long long>(v));
        return v > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

// Walks the entries of a 300111 snapshot inside [77, bodyEnd); false when an entry count or
// a queue length would run past the body.
template <typename Fn>
bool walkEntries(const char* message, unsigned bodyEnd, Fn&& onEntry)
{
    std::uint32_t count = f::be32(message + kSnapshotHead);
    std::size_t pos = kEntriesStart;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (pos + kEntryFixed > bodyEnd) return false;
        const char* e = message + pos;
        std::uint32_t queued = f::be32(e + 28);
        if (queued > (bodyEnd - pos - kEntryFixed) / 8) return false;
        onEntry(e, queued);
        pos += kEntryFixed + 8ULL * queued;
    }
    return true;
}

} // namespace

void MDParser::handleRawSZBinary(const char* data, unsigned int length)
{
    m_szBinaryBuffer->appendData(data, static_cast<int>(length));
    for (;;) {
        char* message = nullptr;
        int size = 0;
        int r = m_szBinaryBuffer->getNextBinaryMsg(message, size);
        if (r < 0) break;
        if (r == 1) parseBinaryMsg(message, static_cast<unsigned>(size));
    }
}

void MDParser::parseBinaryMsg(const char* message, unsigned int length)
{
    switch (f::be32(message)) {
    case 300111:
        parseBinaryMsgTo300111(message, length);
        break;
    case 300191:
        parseBinaryMsgTo_300191_300591_300791(message, length);
        break;
    case 300192:
        parseBinaryMsgTo300192(message, length);
        break;
    case 309011:
        parseBinaryMsgTo309011(message, length);
        break;
    default:
        break;
    }
}

void MDParser::parseBinaryMsgTo300192(const char* m, unsigned int length)
{
    // The fields must lie inside the body, not in the checksum behind it.
    if (length - 4 < kOrderEnd) {
        QV_LOG_ERROR("", "parseBinaryMsgTo300192,len=%u,structSize=%u", length, kOrderEnd);
        return;
    }
    L2Order order;
    f::blank(order, MsgType::L2Order);
    fillHead(order, m, 21, 50, false);
    order.m_orderGroupID = f::be16(m + 8);
    order.m_orderIndex = static_cast<std::int32_t>(f::be64(m + 10));
    order.m_price = static_cast<double>(f::be64(m + 33)) / 10000.0;
    order.m_volume = fit32(f::be64(m + 41) / 100, "order volume");
    order.m_orderKind[0] = m[58];
    order.m_functionCode[0] = m[49];
    transL2Order(&order);
}

void MDParser::parseBinaryMsgTo_300191_300591_300791(const char* m, unsigned int length)
{
    if (length - 4 < kTradeEnd) {
        QV_LOG_ERROR("", "parseBinaryMsgTo_300191_300591_300791,len=%u,structSize=%u", length, kTradeEnd);
        return;
    }
    L2Trade trade;
    f::blank(trade, MsgType::L2Trade);
    fillHead(trade, m, 37, 66, true);
    trade.m_tradeGroupID = f::be16(m + 8);
    trade.m_tradeIndex = static_cast<std::int32_t>(f::ntoh_int64(m + 10));
    trade.m_buyIndex = static_cast<std::int32_t>(f::ntoh_int64(m + 21));
    trade.m_sellIndex = static_cast<std::int32_t>(f::ntoh_int64(m + 29));
    trade.m_tradePrice = static_cast<double>(f::ntoh_int64(m + 49)) / 10000.0;
    trade.m_tradeVolume = f::ntoh_int64(m + 57) / 100;
    trade.m_tradeMoney = static_cast<double>(trade.m_tradeVolume) * trade.m_tradePrice;
    trade.m_functionCode[0] = m[65];
    transL2Trade(&trade);
}

void MDParser::parseBinaryMsgTo300111(const char* m, unsigned int length)
{
    const unsigned bodyEnd = length - 4;
    if (bodyEnd < kEntriesStart) {
        QV_LOG_WARN("", "parseBinaryMsgTo300111,len=%u too short", length);
        return;
    }
    char phase[9];
    std::memcpy(phase, m + 33, 8);
    phase[8] = '\0';
    const std::int64_t volume = static_cast<std::int64_t>(static_cast<double>(f::be64(m + 57)) / 100.0);
    const double turnover = static_cast<double>(f::be64(m + 65)) / 10000.0;

    if (m_szBinaryTickLevel == 1) {
        L1Tick tick;
        f::blank(tick, MsgType::L1Tick);
        fillHead(tick, m, 21, 8, false);
        tick.m_volume = volume;
        tick.m_turnover = turnover;
        bool whole = walkEntries(m, bodyEnd, [&](const char* e, std::uint32_t) {
            const double p = static_cast<double>(f::be64(e + 2)) / 1000000.0;
            const std::int64_t v = static_cast<std::int64_t>(static_cast<double>(f::be64(e + 10)) / 100.0);
            const unsigned level = f::be16(e + 18);
            switch (e[0]) {
            case '0':
                if (level >= 1 && level <= 5) {
                    tick.m_bidPrice[level - 1] = p;
                    tick.m_bidVolume[level - 1] = v;
                }
                break;
            case '1':
                if (level >= 1 && level <= 5) {
                    tick.m_askPrice[level - 1] = p;
                    tick.m_askVolume[level - 1] = v;
                }
                break;
            case '2': tick.m_lastPrice = p; break;
            case '4': tick.m_openPrice = p; break;
            case '7': tick.m_highestPrice = p; break;
            case '8': tick.m_lowestPrice = p; break;
            case 'x':
                switch (e[1]) {
                case '7': tick.m_etfPreIOPV = p; break;
                case '8': tick.m_etfIOPV = p; break;
                case 'e': tick.m_upperLimitPrice = p; break;
                case 'f': tick.m_lowerLimitPrice = p; break;
                default: break;
                }
                break;
            default:
                break;
            }
        });
        if (!whole) {
            QV_LOG_WARN("", "parseBinaryMsgTo300111 %s: entries run past the message", tick.m_instrumentKey.m_instrumentID);
            return;
        }
        convertToSZInsStatus(tick, phase);
        if (tick.m_instrumentKey.m_instrumentID[0] != '\0') transL1Tick(&tick);
        return;
    }

    m_l2TickBlock.assign(sizeof(L2Tick), 0);
    L2Tick* tick = reinterpret_cast<L2Tick*>(m_l2TickBlock.data());
    tick->m_type = MsgType::L2Tick;
    tick->m_length = sizeof(L2Tick);
    fillHead(*tick, m, 21, 8, false);
    tick->m_tradeCount = f::be64(m + 49);
    tick->m_tradeVolume = volume;
    tick->m_tradeMoney = turnover;
    m_bidQueue.clear();
    m_askQueue.clear();
    bool whole = walkEntries(m, bodyEnd, [&](const char* e, std::uint32_t queued) {
        const double p = static_cast<double>(f::be64(e + 2)) / 1000000.0;
        const std::int64_t v = static_cast<std::int64_t>(static_cast<double>(f::be64(e + 10)) / 100.0);
        const unsigned level = f::be16(e + 18);
        auto setLevel = [&](bool bid) {
            if (level < 1 || level > 10) return;
            PriceLevel& l = bid ? tick->m_bidLevels[level - 1] : tick->m_askLevels[level - 1];
            l.m_price = p;
            l.m_volume = v;
            l.m_count = static_cast<std::int32_t>(f::be64(e + 20));
            const std::int32_t reached = static_cast<std::int32_t>(level);
            if (bid && tick->m_bidLevelCount < reached) tick->m_bidLevelCount = reached;
            if (!bid && tick->m_askLevelCount < reached) tick->m_askLevelCount = reached;
            if (level == 1 && queued > 0) {
                std::vector<std::int32_t>& queue = bid ? m_bidQueue : m_askQueue;
                queue.clear();
                for (std::uint32_t i = 0; i < queued; ++i) queue.push_back(fit32(f::be64(e + 32 + 8 * i) / 100, "queued order"));
            }
        };
        switch (e[0]) {
        case '0': setLevel(true); break;
        case '1': setLevel(false); break;
        case '2':
            tick->m_lastPrice = p;
            tick->m_closePrice = p;
            break;
        case '4': tick->m_openPrice = p; break;
        case '7': tick->m_highestPrice = p; break;
        case '8': tick->m_lowestPrice = p; break;
        case 'x':
            if (e[1] == '3') {
                tick->m_bidTotalVolume = v;
                tick->m_bidAvgPriceW = p;
            } else if (e[1] == '4') {
                tick->m_askTotalVolume = v;
                tick->m_askAvgPriceW = p;
            } else if (e[1] == '8') {
                tick->m_etfIOPV = p;
            }
            break;
        default:
            break;
        }
    });
    if (!whole) {
        QV_LOG_WARN("", "parseBinaryMsgTo300111 %s: entries run past the message", tick->m_instrumentKey.m_instrumentID);
        return;
    }
    convertToSZInsStatus(*tick, phase);
    if (tick->m_instrumentKey.m_instrumentID[0] == '\0') return;
    const std::size_t queued = m_bidQueue.size() + m_askQueue.size();
    tick->m_level1BidCount = static_cast<std::int32_t>(m_bidQueue.size());
    tick->m_level1AskCount = static_cast<std::int32_t>(m_askQueue.size());
    tick->m_length = static_cast<std::int32_t>(sizeof(L2Tick) + 4 * queued);
    m_l2TickBlock.resize(sizeof(L2Tick) + 4 * queued);
    char* tail = m_l2TickBlock.data() + sizeof(L2Tick);
    if (!m_bidQueue.empty()) std::memcpy(tail, m_bidQueue.data(), 4 * m_bidQueue.size());
    if (!m_askQueue.empty()) std::memcpy(tail + 4 * m_bidQueue.size(), m_askQueue.data(), 4 * m_askQueue.size());
    transL2Tick(reinterpret_cast<L2Tick*>(m_l2TickBlock.data()));
}

void MDParser::parseBinaryMsgTo309011(const char* m, unsigned int length)
{
    const unsigned bodyEnd = length - 4;
    if (bodyEnd < kEntriesStart) {
        QV_LOG_WARN("", "parseBinaryMsgTo309011,len=%u too short", length);
        return;
    }
    const std::uint32_t count = f::be32(m + kSnapshotHead);
    if (count > (bodyEnd - kEntriesStart) / kIndexEntry) {
        QV_LOG_WARN("", "parseBinaryMsgTo309011,len=%u: %u entries run past the message", length, count);
        return;
    }
    double last = 0, preClose = 0, open = 0, high = 0, low = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* e = m + kEntriesStart + kIndexEntry * i;
        const double p = static_cast<double>(f::ntoh_int64(e + 2)) / 1000000.0;
        if (e[0] == '3') last = p;
        else if (e[0] == 'x' && e[1] == 'a') preClose = p;
        else if (e[0] == 'x' && e[1] == 'b') open = p;
        else if (e[0] == 'x' && e[1] == 'c') high = p;
        else if (e[0] == 'x' && e[1] == 'd') low = p;
    }
    // L1Tick and L2Index name these fields alike.
    auto fill = [&](auto& record) {
        fillHead(record, m, 21, 8, false);
        record.m_volume = static_cast<std::int64_t>(static_cast<double>(f::be64(m + 57)) / 100.0);
        record.m_turnover = static_cast<double>(f::be64(m + 65)) / 10000.0;
        record.m_lastPrice = last;
        record.m_preClosePrice = preClose;
        record.m_openPrice = open;
        record.m_highestPrice = high;
        record.m_lowestPrice = low;
    };
    if (m_szBinaryTickLevel == 1) {
        L1Tick tick;
        f::blank(tick, MsgType::L1Tick);
        fill(tick);
        if (tick.m_instrumentKey.m_instrumentID[0] != '\0') transL1Tick(&tick);
        return;
    }
    L2Index index;
    f::blank(index, MsgType::L2Index);
    fill(index);
    if (index.m_instrumentKey.m_instrumentID[0] != '\0') transL2Index(&index);
}

} // namespace MDParser
} // namespace Base
} // namespace QV
