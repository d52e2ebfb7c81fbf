#include "RawRecordConverter.h"

#include "HubProtocol.h"
#include "TextColumn.h"

#include <QV/Base/Common/LogMacros.h>

#include <cassert>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <charconv>
#include <cstring>

namespace QV {
namespace Feeds {
namespace L1 {

using QV::Base::Common::Utils;
using QV::Base::MDParser::SZBinaryBuffer;

namespace {

constexpr std::size_t kShow2003Record = 265;
constexpr std::size_t kSjshqRecord = 352;
constexpr std::size_t kMktdt03Head = 91;
constexpr std::size_t kMktdt03Line = 440;
constexpr std::size_t kMktdt00Head = 82;
constexpr std::size_t kMd001 = 150;
constexpr std::size_t kMd002 = 400;
constexpr std::size_t kMd004 = 424;
constexpr std::size_t kSnapshotEntries = 77;

double dec(const char* line, int at, int width)
{
    return column::decimal(line + at, width);
}

double whole(const char* line, int at, int width)
{
    return static_cast<double>(column::whole(line + at, width));
}

int digit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// "HH:MM:SS" from six time digits, and their value HHMMSS.
// A time column written as a number has a blank where the hour's leading zero belongs;
// it is read as that zero, so that the text compares with the window's bounds.
char timeDigit(char c)
{
    return c == ' ' ? '0' : c;
}

void setTimeDigits(L1Update& u, const char* d0, const char* d1, const char* d2)
{
    const char t[9] = {timeDigit(d0[0]), timeDigit(d0[1]), ':', timeDigit(d1[0]), timeDigit(d1[1]), ':',
                       timeDigit(d2[0]), timeDigit(d2[1]), '\0'};
    std::memcpy(u.time, t, sizeof t);
    u.hhmmss = digit(d0[0]) * 100000 + digit(d0[1]) * 10000 + digit(d1[0]) * 1000 + digit(d1[1]) * 100 +
               digit(d2[0]) * 10 + digit(d2[1]);
    u.hasTime = true;
}

void setTimeSix(L1Update& u, const char* six)
{
    setTimeDigits(u, six, six + 2, six + 4);
}

void setDay(L1Update& u, const char* eight)
{
    std::memcpy(u.day, eight, 8);
    u.day[8] = '\0';
    u.hasDay = true;
}

bool inWindow(const char* hhmmss)
{
    return std::strcmp(hhmmss, "09:25:00") >= 0 && std::strcmp(hhmmss, "09:30:00") < 0;
}

bool startsWith(const char* code, const char* prefix)
{
    return std::strncmp(code, prefix, std::strlen(prefix)) == 0;
}

std::uint32_t be32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap32(v);
}

std::uint16_t be16(const char* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap16(v);
}

std::int64_t be64(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return static_cast<std::int64_t>(__builtin_bswap64(v));
}

// Values of the binary snapshots: a negative integer reads as 0.
std::int64_t positive(std::int64_t v)
{
    return v < 0 ? 0 : v;
}

// Inlined where the columns' places are constants, so that each column's test is one or two
// instructions.
#define QV_COLUMN_INLINE inline __attribute__((always_inline))

// Which bytes of a record differ from the instrument's last one, a bit a byte; the memo
// takes the record's bytes on the way. 16 bytes a step, the last step overlapping the one
// before it; nothing outside the record is read.
template <std::size_t Bytes>
class ByteChanges {
public:
    static_assert(Bytes >= 16, "records of 16 bytes or more");

    QV_COLUMN_INLINE ByteChanges(const char* record, char* memo)
    {
        for (std::uint64_t& w : m_word) w = 0;
        std::size_t at = 0;
        for (; at + 16 <= Bytes; at += 16) m_word[at / 64] |= std::uint64_t(step(record + at, memo + at)) << (at % 64);
        if (at < Bytes) {
            // Only the bits of the bytes not yet seen.
            const unsigned last = step(record + Bytes - 16, memo + Bytes - 16) >> (16 - (Bytes - at));
            m_word[at / 64] |= std::uint64_t(last) << (at % 64);
        }
    }

    QV_COLUMN_INLINE bool changed(std::size_t at, std::size_t width) const
    {
        const std::size_t bit = at % 64;
        std::uint64_t d = m_word[at / 64] & (((std::uint64_t(1) << width) - 1) << bit);
        if (bit + width > 64) d |= m_word[at / 64 + 1] & ((std::uint64_t(1) << (bit + width - 64)) - 1);
        return d != 0;
    }

private:
    // The bits of the 16 bytes at `record` that differ from `memo`, which then takes them.
    static QV_COLUMN_INLINE unsigned step(const char* record, char* memo)
    {
#if defined(__SSE2__)
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(memo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(memo), now);
        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(now, before))) & 0xffffu;
#else
        unsigned bits = 0;
        for (int i = 0; i < 16; ++i) bits |= unsigned(record[i] != memo[i]) << i;
        std::memcpy(memo, record, 16);
        return bits;
#endif
    }

    std::uint64_t m_word[(Bytes + 63) / 64];
};

// A reader for each width the layouts use, the width a constant in it.
template <int Width>
__attribute__((noinline)) double decimalOf(const char* p)
{
    return column::decimal(p, Width);
}

template <int Width>
__attribute__((noinline)) double wholeOf(const char* p)
{
    return static_cast<double>(column::whole(p, Width));
}

QV_COLUMN_INLINE double readDecimal(const char* p, int width)
{
    switch (width) {
    case 8: return decimalOf<8>(p);
    case 9: return decimalOf<9>(p);
    case 10: return decimalOf<10>(p);
    case 11: return decimalOf<11>(p);
    case 12: return decimalOf<12>(p);
    case 16: return decimalOf<16>(p);
    case 17: return decimalOf<17>(p);
    default: return column::decimal(p, width);
    }
}

QV_COLUMN_INLINE double readWhole(const char* p, int width)
{
    switch (width) {
    case 10: return wholeOf<10>(p);
    case 12: return wholeOf<12>(p);
    default: return static_cast<double>(column::whole(p, width));
    }
}

std::uint64_t load64(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A price column through the instrument's recent price texts: the same bytes have the same
// value, so a text found there is not read again. A new table is all zero, and zero bytes
// read as +0, so it agrees with itself from the start.
template <int Width>
QV_COLUMN_INLINE double priceOf(PriceTexts<Width>& texts, const char* p)
{
    static_assert(Width >= 8 && Width <= 16, "prices of 8 to 16 bytes");
    using Texts = PriceTexts<Width>;
    // The first eight bytes and, past eight, the last eight: together every byte.
    const std::uint64_t k0 = load64(p);
    const std::uint64_t k1 = Width > 8 ? load64(p + Width - 8) : 0;
    // Numbers differ mostly in their last bytes, the high ones of a word: turned round so that
    // they reach every bit of the product.
    const std::uint64_t h = (__builtin_bswap64(k0) ^ (__builtin_bswap64(k1) * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
    const std::size_t slot = static_cast<std::size_t>(h >> 58) % Texts::kSlots;
    constexpr int kLast = Width > 8 ? 1 : 0; // the key's word of the last eight bytes, if any
    const std::uint64_t last = Width > 8 ? k1 : k0;
    std::uint64_t* key = texts.key[slot];
    if (key[0] == k0 && key[kLast] == last) return texts.value[slot];
    const double v = decimalOf<Width>(p);
    key[0] = k0;
    key[kLast] = last;
    texts.value[slot] = v;
    return v;
}

// A decimal column of a record of the memo's layout.
template <typename MemoT>
QV_COLUMN_INLINE double readDecimal(MemoT& memo, const char* p, int width)
{
    if constexpr (MemoT::kPriceWidth != 0) {
        if (width == MemoT::kPriceWidth) return priceOf<MemoT::kPriceWidth>(memo.prices, p);
    }
    return readDecimal(p, width);
}

// The columns of one record, each read only when a byte of it differs from the instrument's
// last record of the layout; the columns are to be asked for in the same order every time.
template <typename MemoT>
class Columns {
public:
    Columns(const char* record, MemoT& memo) : m_record(record), m_memo(memo), m_changes(record, memo.bytes) {}

    QV_COLUMN_INLINE double dec(int at, int width)
    {
        double& v = next();
        if (!m_changes.changed(static_cast<std::size_t>(at), static_cast<std::size_t>(width))) return v;
        ++m_read;
        return v = readDecimal(m_memo, m_record + at, width);
    }
    QV_COLUMN_INLINE double whole(int at, int width)
    {
        double& v = next();
        if (!m_changes.changed(static_cast<std::size_t>(at), static_cast<std::size_t>(width))) return v;
        ++m_read;
        return v = readWhole(m_record + at, width);
    }

    // Columns asked for whose bytes were as before.
    std::size_t unchanged() const { return m_next - m_read; }

private:
    QV_COLUMN_INLINE double& next()
    {
        assert(m_next < sizeof m_memo.value / sizeof m_memo.value[0]);
        return m_memo.value[m_next++];
    }

    const char* m_record;
    MemoT& m_memo;
    ByteChanges<sizeof(MemoT::bytes)> m_changes;
    std::size_t m_next = 0;
    std::size_t m_read = 0;
};

// Every column read, for records whose instrument changes nearly all of them each time.
template <typename MemoT>
class EveryColumn {
public:
    EveryColumn(const char* record, MemoT& memo) : m_record(record), m_memo(memo) {}
    QV_COLUMN_INLINE double dec(int at, int width) { return readDecimal(m_memo, m_record + at, width); }
    QV_COLUMN_INLINE double whole(int at, int width) { return readWhole(m_record + at, width); }

private:
    const char* m_record;
    MemoT& m_memo;
};

// Runs `fill` on the record's columns. Where an instrument's record left at most two
// columns as they were, comparing costs more than it saves: the next few of its records are
// read whole, and then comparing is tried again. The memo keeps its older bytes and values
// meanwhile, which still agree with each other.
template <typename MemoT, typename Fill>
QV_COLUMN_INLINE void readColumns(const char* record, CodeTable<MemoT>& table, L1Update& u, Fill&& fill)
{
    MemoT& memo = table.at(u.code, u.codeLength);
    u.slot = &memo.sinkEntry;
    if (memo.skip) {
        --memo.skip;
        EveryColumn<MemoT> c(record, memo);
        fill(c);
        return;
    }
    Columns<MemoT> c(record, memo);
    fill(c);
    if (c.unchanged() <= 2) memo.skip = 7;
}

// Book levels k = 0..4 of the MKTDT00 stock and fund lines.
template <typename C>
void mktdt00Book(L1Update& u, C& c)
{
    u.set(fBidVolume1, c.whole(140, 12));
    u.set(fAskVolume1, c.whole(165, 12));
    for (int k = 1; k < 5; ++k) {
        u.set(fBidPrice1 + k, c.dec(128 + 50 * k, 11));
        u.set(fBidVolume1 + k, c.whole(140 + 50 * k, 12));
        u.set(fAskPrice1 + k, c.dec(153 + 50 * k, 11));
        u.set(fAskVolume1 + k, c.whole(165 + 50 * k, 12));
    }
}

} // namespace

RawRecordConverter::RawRecordConverter(Flavour flavour) : m_flavour(flavour), m_buffer(new SZBinaryBuffer()) {}

RawRecordConverter::~RawRecordConverter() = default;

void RawRecordConverter::reset()
{
    m_buffer.reset(new SZBinaryBuffer());
    m_show2003Memo.clear();
    m_sjshqMemo.clear();
    m_md001Memo.clear();
    m_md002Memo.clear();
    m_md004Memo.clear();
}

void RawRecordConverter::convert(int kind, const char* body, std::size_t bodyLength, L1Sink& sink)
{
    if (!body || bodyLength < kBodyPrefix) return;
    const char* data = body + kBodyPrefix;
    const std::size_t length = bodyLength - kBodyPrefix;
    switch (kind) {
    case kShow2003: show2003(data, length, bodyLength, sink); break;
    case kSjshq: sjshq(data, length, bodyLength, sink); break;
    case kMktdt03: mktdt03(data, length, sink); break;
    case kMktdt00: mktdt00(data, length, sink); break;
    case kSzBinary: szBinary(body, bodyLength, sink); break;
    default: break;
    }
}

void RawRecordConverter::show2003(const char* data, std::size_t length, std::size_t bodyLength, L1Sink& sink)
{
    const std::size_t count = length / kShow2003Record;
    if (length % kShow2003Record && m_flavour == Flavour::Lts)
        QV_LOG_WARN("", "DoHandlingSH_STOCK_RAW_MD, (show2003.dbf), 有余数, pkg_len=%d", static_cast<int>(bodyLength));
    if (count < 2) return;
    L1Update& u = m_update;
    u.hasDay = u.hasTime = false;
    setTimeSix(u, data + 7);
    setDay(u, data + 43);
    const bool window = inWindow(u.time);
    u.millisKind = Millis::None;
    for (std::size_t i = 1; i < count; ++i) {
        const char* r = data + kShow2003Record * i;
        u.reset(Market::SSE);
        u.setCode(r + 1, textLength(r + 1, 6));
        u.window = window;
        readColumns(r, m_show2003Memo, u, [&](auto& c) {
            if (m_flavour == Flavour::Broker) u.set(fPreClose, c.dec(15, 8));
            u.set(fOpen, c.dec(23, 8));
            u.set(fTurnover, c.dec(31, 12));
            u.set(fHigh, c.dec(43, 8));
            u.set(fLow, c.dec(51, 8));
            u.set(fLast, c.dec(59, 8));
            u.set(fBidPrice1, c.dec(67, 8));
            u.set(fAskPrice1, c.dec(75, 8));
            u.setVolume(VolumeRule::GatePositive, c.dec(83, 10));
            u.set(fBidVolume1, c.whole(101, 10));
            u.set(fBidPrice1 + 1, c.dec(111, 8));
            u.set(fBidVolume1 + 1, c.whole(119, 10));
            u.set(fBidPrice1 + 2, c.dec(129, 8));
            u.set(fBidVolume1 + 2, c.whole(137, 10));
            u.set(fAskVolume1, c.whole(147, 10));
            u.set(fAskPrice1 + 1, c.dec(157, 8));
            u.set(fAskVolume1 + 1, c.whole(165, 10));
            u.set(fAskPrice1 + 2, c.dec(175, 8));
            u.set(fAskVolume1 + 2, c.whole(183, 10));
            u.set(fBidPrice1 + 3, c.dec(193, 8));
            u.set(fBidVolume1 + 3, c.whole(201, 10));
            u.set(fBidPrice1 + 4, c.dec(211, 8));
            u.set(fBidVolume1 + 4, c.whole(219, 10));
            u.set(fAskPrice1 + 3, c.dec(229, 8));
            u.set(fAskVolume1 + 3, c.whole(237, 10));
            u.set(fAskPrice1 + 4, c.dec(247, 8));
            u.set(fAskVolume1 + 4, c.whole(255, 10));
        });
        u.indexRule = startsWith(u.code, "000");
        sink.apply(u);
    }
}

// Its column readers inlined: measured 4 to 10% faster for this file, while the same for
// the other text files measured slower.
__attribute__((flatten)) void RawRecordConverter::sjshq(const char* data, std::size_t length, std::size_t bodyLength, L1Sink& sink)
{
    const std::size_t count = length / kSjshqRecord;
    if (length % kSjshqRecord && m_flavour == Flavour::Lts)
        QV_LOG_WARN("", "DoHandlingSZ_STOCK_RAW_MD, (sjshq.dbf), 有余数, pkg_len=%d", static_cast<int>(bodyLength));
    if (count < 2) return;
    L1Update& u = m_update;
    u.hasDay = u.hasTime = false;
    setTimeSix(u, data + 74);
    setDay(u, data + 7);
    const bool window = inWindow(u.time);
    const double factor = dec(data, 15, 8);
    const bool scaling = !Utils::equals(factor, 1.0);
    u.millisKind = Millis::None;
    for (std::size_t i = 1; i < count; ++i) {
        const char* r = data + kSjshqRecord * i;
        u.reset(Market::SZSE);
        u.setCode(r + 1, textLength(r + 1, 6));
        u.window = window;
        // Scaled as they are read, so that a record the gate drops leaves no unscaled price.
        const bool index = startsWith(u.code, "39");
        const double k = scaling && index ? factor : 1.0;
        readColumns(r, m_sjshqMemo, u, [&](auto& c) {
            u.set(fPreClose, c.dec(15, 9) * k);
            u.set(fOpen, c.dec(24, 9) * k);
            u.set(fLast, c.dec(33, 9) * k);
            u.setVolume(VolumeRule::Gate, c.dec(42, 12));
            u.set(fTurnover, c.dec(54, 17));
            u.set(fHigh, c.dec(80, 9) * k);
            u.set(fLow, c.dec(89, 9) * k);
            for (int j = 0; j < 5; ++j) {
                u.set(fAskPrice1 + 4 - j, c.dec(142 + 21 * j, 9));
                u.set(fAskVolume1 + 4 - j, c.whole(151 + 21 * j, 12));
            }
            for (int j = 0; j < 5; ++j) {
                u.set(fBidPrice1 + j, c.dec(247 + 21 * j, 9));
                u.set(fBidVolume1 + j, c.whole(256 + 21 * j, 12));
            }
            if (m_flavour == Flavour::Broker) u.set(fOpenInterest, c.whole(130, 12));
        });
        u.indexRule = index;
        sink.apply(u);
    }
}

void RawRecordConverter::mktdt03(const char* data, std::size_t length, L1Sink& sink)
{
    if (length < kMktdt03Head) return;
    const std::size_t count = (length - kMktdt03Head) / kMktdt03Line;
    L1Update& u = m_update;
    u.hasDay = false;
    for (std::size_t i = 0; i < count; ++i) {
        const char* line = data + kMktdt03Head + kMktdt03Line * i;
        u.reset(Market::SSE);
        u.setCode(line + 6, textLength(line + 6, 8));
        u.window = false;
        // The line's own time, copied as it stands, and its milliseconds.
        setTimeDigits(u, line + 414, line + 417, line + 420);
        std::memcpy(u.time, line + 414, 8);
        u.millisKind = Millis::Line;
        u.millis = static_cast<std::int32_t>(column::whole(line + 423, 3));
        u.set(fOpen, dec(line, 74, 11));
        u.setVolume(VolumeRule::Store, dec(line, 28, 16));
        u.set(fTurnover, dec(line, 45, 16));
        u.set(fHigh, dec(line, 111, 11));
        u.set(fLow, dec(line, 123, 11));
        u.set(fLast, dec(line, 135, 11));
        for (int k = 0; k < 5; ++k) {
            u.set(fBidPrice1 + k, dec(line, 147 + 50 * k, 11));
            u.set(fBidVolume1 + k, whole(line, 159 + 50 * k, 12));
            u.set(fAskPrice1 + k, dec(line, 172 + 50 * k, 11));
            u.set(fAskVolume1 + k, whole(line, 184 + 50 * k, 12));
        }
        if (m_flavour == Flavour::Lts) {
            u.set(fSettlement, dec(line, 397, 11));
        } else {
            u.set(fOpenInterest, whole(line, 15, 12));
            u.set(fPreSettlement, dec(line, 62, 11));
        }
        sink.apply(u);
    }
}

void RawRecordConverter::mktdt00(const char* data, std::size_t length, L1Sink& sink)
{
    if (length < kMktdt00Head) return;
    L1Update& u = m_update;
    u.hasDay = u.hasTime = false;
    setDay(u, data + 49);
    setTimeDigits(u, data + 58, data + 61, data + 64);
    u.millisKind = Millis::None;
    const bool window = inWindow(u.time);
    std::size_t pos = kMktdt00Head;
    auto at = [&](std::size_t lineLength, const char* kind) {
        return pos + lineLength <= length && std::memcmp(data + pos, kind, 5) == 0;
    };
    auto begin = [&](const char* line) {
        u.reset(Market::SSE);
        u.setCode(line + 6, textLength(line + 6, 6));
        u.window = window;
    };
    auto stockFields = [&](auto& c) {
        u.set(fOpen, c.dec(68, 11));
        u.set(fTurnover, c.dec(39, 16));
        u.set(fHigh, c.dec(80, 11));
        u.set(fLow, c.dec(92, 11));
        u.set(fLast, c.dec(104, 11));
        u.set(fClose, c.dec(116, 11));
        u.set(fBidPrice1, c.dec(128, 11));
        u.set(fAskPrice1, c.dec(153, 11));
        u.setVolume(VolumeRule::GatePositive, c.dec(22, 16));
        mktdt00Book(u, c);
    };
    while (at(kMd001, "MD001")) {
        const char* line = data + pos;
        begin(line);
        readColumns(line, m_md001Memo, u, [&](auto& c) {
            u.set(fPreClose, c.dec(56, 11));
            u.set(fOpen, c.dec(68, 11));
            u.set(fHigh, c.dec(80, 11));
            u.set(fLow, c.dec(92, 11));
            u.set(fLast, c.dec(104, 11));
            u.set(fClose, c.dec(116, 11));
            u.setVolume(VolumeRule::GatePositive, c.dec(22, 16));
            u.set(fTurnover, c.dec(39, 16));
        });
        u.indexRule = startsWith(u.code, "000");
        sink.apply(u);
        pos += kMd001;
    }
    while (at(kMd002, "MD002") || at(kMd002, "MD003")) {
        const char* line = data + pos;
        begin(line);
        readColumns(line, m_md002Memo, u, stockFields);
        u.hasPhase = true;
        u.phase = line[378];
        sink.apply(u);
        pos += kMd002;
    }
    while (at(kMd004, "MD004")) {
        const char* line = data + pos;
        begin(line);
        readColumns(line, m_md004Memo, u, [&](auto& c) {
            stockFields(c);
            u.set(fPreIOPV, c.dec(378, 11));
            u.set(fIOPV, c.dec(390, 11));
        });
        u.hasPhase = true;
        u.phase = line[402];
        sink.apply(u);
        pos += kMd004;
    }
}

void RawRecordConverter::szBinary(const char* body, std::size_t bodyLength, L1Sink& sink)
{
    // The body's own length is believed only as far as the bytes that arrived reach.
    const std::int32_t declared = readI32(body + 4);
    std::size_t stream = bodyLength - kBodyPrefix;
    if (declared < static_cast<std::int32_t>(kBodyPrefix) || static_cast<std::size_t>(declared) > bodyLength) {
        QV_LOG_WARN("", "DoHandlingSZ_BINARY_RAW_MD, declared length %d, body length %d, cut to the body",
                    declared, static_cast<int>(bodyLength));
        if (declared < static_cast<std::int32_t>(kBodyPrefix)) stream = 0;
    } else {
        stream = static_cast<std::size_t>(declared) - kBodyPrefix;
    }
    // Messages whole inside the body are read where they arrived; only a message that
    // runs on into the next body is copied.
    m_buffer->appendInPlace(body + kBodyPrefix, stream);
    for (;;) {
        const char* message = nullptr;
        int size = 0;
        const int r = m_buffer->getNextBinaryMsg(message, size);
        if (r < 0) break;
        if (r != 1) continue;
        switch (be32(message)) {
        case 300111: snapshot300111(message, static_cast<std::size_t>(size), sink); break;
        case 309011: snapshot309011(message, static_cast<std::size_t>(size), sink); break;
        default: break;
        }
    }
}

namespace {

// The head both snapshots share: code, time stamp, volume and turnover.
bool snapshotHead(L1Update& u, const char* m, std::size_t bodyEnd)
{
    if (bodyEnd < kSnapshotEntries) {
        QV_LOG_WARN("", "binary snapshot of %d bytes is shorter than its head", static_cast<int>(bodyEnd + 4));
        return false;
    }
    u.reset(Market::SZSE);
    std::size_t n = textLength(m + 21, 8);
    while (n > 0 && m[21 + n - 1] == ' ') --n;
    if (n == 0) return false;
    u.setCode(m + 21, n);
    u.window = false;
    const std::int64_t stamp = be64(m + 8);
    // The stamp's decimal text, as printf writes it.
    char digits[32] = {};
    std::to_chars(digits, digits + sizeof digits - 1, stamp);
    setDay(u, digits);
    setTimeDigits(u, digits + 8, digits + 10, digits + 12);
    u.millisKind = Millis::Stamp;
    u.millis = static_cast<std::int32_t>(stamp % 1000);
    u.setVolume(VolumeRule::Store, static_cast<double>(positive(be64(m + 57))) / 100.0);
    // Volume is stored at the gate position; turnover goes after it, which changes nothing here.
    u.set(fTurnover, static_cast<double>(positive(be64(m + 65))) / 10000.0);
    return true;
}

} // namespace

void RawRecordConverter::snapshot300111(const char* m, std::size_t length, L1Sink& sink)
{
    const std::size_t bodyEnd = length - 4;
    L1Update& u = m_update;
    if (!snapshotHead(u, m, bodyEnd)) return;
    double bid[5] = {}, bidVol[5] = {}, ask[5] = {}, askVol[5] = {};
    double last = 0, open = 0, high = 0, low = 0, upper = 0, lower = 0;
    const std::uint32_t count = be32(m + 73);
    std::size_t pos = kSnapshotEntries;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (pos + 32 > bodyEnd) {
            QV_LOG_WARN("", "binary snapshot %s: entries run past the message", u.code);
            return;
        }
        const char* e = m + pos;
        const std::uint32_t queued = be32(e + 28);
        if (queued > (bodyEnd - pos - 32) / 8) {
            QV_LOG_WARN("", "binary snapshot %s: order queue runs past the message", u.code);
            return;
        }
        pos += 32 + 8 * static_cast<std::size_t>(queued);
        // Only what the entry's kind uses is read and divided.
        switch (e[0]) {
        case '0':
        case '1': {
            const unsigned level = be16(e + 18);
            if (level >= 1 && level <= 5) {
                const double price = static_cast<double>(positive(be64(e + 2))) / 1000000.0;
                const double quantity = static_cast<double>(positive(be64(e + 10))) / 100.0;
                if (e[0] == '0') {
                    bid[level - 1] = price;
                    bidVol[level - 1] = quantity;
                } else {
                    ask[level - 1] = price;
                    askVol[level - 1] = quantity;
                }
            }
            break;
        }
        case '2': last = static_cast<double>(positive(be64(e + 2))) / 1000000.0; break;
        case '4': open = static_cast<double>(positive(be64(e + 2))) / 1000000.0; break;
        case '7': high = static_cast<double>(positive(be64(e + 2))) / 1000000.0; break;
        case '8': low = static_cast<double>(positive(be64(e + 2))) / 1000000.0; break;
        case 'x':
            if (e[1] == 'e') upper = static_cast<double>(be64(e + 2)) / 1000000.0;
            if (e[1] == 'f') lower = static_cast<double>(be64(e + 2)) / 1000000.0;
            break;
        default: break;
        }
    }
    u.set(fOpen, open);
    u.set(fLast, last);
    u.set(fHigh, high);
    u.set(fLow, low);
    u.set(fPreClose, static_cast<double>(be64(m + 41)) / 10000.0);
    for (int k = 0; k < 5; ++k) {
        u.set(fBidPrice1 + k, bid[k]);
        u.set(fBidVolume1 + k, bidVol[k]);
        u.set(fAskPrice1 + k, ask[k]);
        u.set(fAskVolume1 + k, askVol[k]);
    }
    // The exchange marks "no limit" with these values; the entry then keeps its limits.
    if (upper != 999999999.9999) u.set(fUpper, upper < 0 ? 0 : upper);
    if (lower != 0.001 && lower != -999999999.9999) u.set(fLower, lower < 0 ? 0 : lower);
    sink.apply(u);
}

void RawRecordConverter::snapshot309011(const char* m, std::size_t length, L1Sink& sink)
{
    const std::size_t bodyEnd = length - 4;
    L1Update& u = m_update;
    if (!snapshotHead(u, m, bodyEnd)) return;
    const std::uint32_t count = be32(m + 73);
    if (count > (bodyEnd - kSnapshotEntries) / 10) {
        QV_LOG_WARN("", "binary index snapshot %s: %u entries run past the message", u.code, count);
        return;
    }
    double last = 0, open = 0, high = 0, low = 0;
    double preClose = static_cast<double>(be64(m + 41));
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* e = m + kSnapshotEntries + 10 * static_cast<std::size_t>(i);
        const double v = static_cast<double>(positive(be64(e + 2)));
        if (e[0] == '3') last = v;
        else if (e[0] == 'x' && e[1] == 'a') preClose = v;
        else if (e[0] == 'x' && e[1] == 'b') open = v;
        else if (e[0] == 'x' && e[1] == 'c') high = v;
        else if (e[0] == 'x' && e[1] == 'd') low = v;
    }
    u.set(fOpen, open / 1000000.0);
    u.set(fLast, last / 1000000.0);
    u.set(fHigh, high / 1000000.0);
    u.set(fLow, low / 1000000.0);
    u.set(fPreClose, preClose / 1000000.0);
    for (int k = 0; k < 5; ++k) {
        u.set(fBidPrice1 + k, 0);
        u.set(fBidVolume1 + k, 0);
        u.set(fAskPrice1 + k, 0);
        u.set(fAskVolume1 + k, 0);
    }
    u.set(fUpper, 0);
    u.set(fLower, 0);
    sink.apply(u);
}

} // namespace L1
} // namespace Feeds
} // namespace QV
