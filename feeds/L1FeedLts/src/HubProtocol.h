#pragma once

// The quote hub's level-1 messages inside framework packages. Every message starts with a
// little-endian int32 kind and int32 length; received packages carry 16 bytes of head
// (kind, a positive int32, 8 bytes not read) before the body, and every body starts with an
// 8-byte prefix of the same form. Readers here only look inside the bytes they are given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace QV {
namespace Feeds {
namespace L1 {

enum HubKind : std::int32_t {
    kLogin = 1,
    kInstrumentList = 3,
    kShow2003 = 4,
    kSjshq = 5,
    kMktdt03 = 6,
    kMktdt00 = 7,
    kSzBinary = 8,
    kSubscribe = 11,
    kSubscriptionReply = 12,
};

constexpr std::size_t kPackageHead = 16;
constexpr std::size_t kBodyPrefix = 8;
constexpr std::size_t kInstrumentRecord = 234;
constexpr std::size_t kSubscriptionRecord = 36;
// Longest code a subscribe record holds with its closing NUL.
constexpr std::size_t kMaxSubscribeCode = 32;
// Codes per subscribe message when subscriptions are sent again after a reconnect.
constexpr std::size_t kResubscribeBatch = 1000;

inline std::int32_t readI32(const char* p)
{
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline double readF64(const char* p)
{
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void writeI32(char* p, std::int32_t v)
{
    std::memcpy(p, &v, sizeof v);
}

// A received package: its kind and its body (from byte 16). False when the package is too
// short to hold its head or its second int32 is not positive: such packages are dropped.
struct HubPackage {
    std::int32_t kind = 0;
    const char* body = nullptr;
    std::size_t bodyLength = 0;
};

inline bool parseHubPackage(const void* data, std::size_t length, HubPackage& out)
{
    if (!data || length < kPackageHead) return false;
    const char* p = static_cast<const char*>(data);
    if (readI32(p + 4) <= 0) return false;
    out.kind = readI32(p);
    out.body = p + kPackageHead;
    out.bodyLength = length - kPackageHead;
    return true;
}

// Whole records of `size` bytes after the body prefix, and the bytes left over.
struct RecordSpan {
    const char* first = nullptr;
    std::size_t count = 0;
    std::size_t remainder = 0;
};

inline RecordSpan recordsOf(const char* body, std::size_t bodyLength, std::size_t size)
{
    RecordSpan span;
    if (bodyLength < kBodyPrefix) {
        span.remainder = bodyLength;
        return span;
    }
    span.first = body + kBodyPrefix;
    span.count = (bodyLength - kBodyPrefix) / size;
    span.remainder = (bodyLength - kBodyPrefix) % size;
    return span;
}

// The NUL-terminated text of a fixed-width field, never reading past the width.
inline std::size_t textLength(const char* p, std::size_t width)
{
    const void* nul = std::memchr(p, '\0', width);
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : width;
}

inline std::string text(const char* p, std::size_t width)
{
    return std::string(p, textLength(p, width));
}

// Copies a text into a char array of `capacity` bytes, cut so that it keeps its closing NUL
// and, for GBK texts, does not end in the first byte of a two-byte character.
inline void copyText(char* target, std::size_t capacity, const char* source, std::size_t length)
{
    if (capacity == 0) return;
    std::size_t n = std::min(length, capacity - 1);
    if (n < length) {
        std::size_t i = 0;
        while (i < n) {
            const bool lead = static_cast<unsigned char>(source[i]) >= 0x81;
            if (lead && i + 1 >= n) break;
            i += lead ? 2 : 1;
        }
        n = i;
    }
    std::memcpy(target, source, n);
    std::memset(target + n, 0, capacity - n);
}

// Hub texts "SH" and "SZ" to the kit's exchange ids and back.
inline const char* kitExchange(const char* hubText, std::size_t width)
{
    const std::string t = text(hubText, width);
    if (t == "SH") return "SSE";
    if (t == "SZ") return "SZE";
    return "";
}

inline const char* hubExchange(const char* kitText)
{
    if (!kitText) return "";
    if (std::strcmp(kitText, "SSE") == 0) return "SH";
    if (std::strcmp(kitText, "SZE") == 0) return "SZ";
    return "";
}

// Fields of a 234-byte hub instrument record.
struct InstrumentRecordView {
    const char* r;
    std::string code() const { return text(r + 8, 33); }
    std::string exchange() const { return text(r + 74, 3); }
    double preCloseAt77() const { return readF64(r + 77); }
    double preClose() const { return readF64(r + 85); }
    double upperLimit() const { return readF64(r + 93); }
    double lowerLimit() const { return readF64(r + 101); }
    double preSettlement() const { return readF64(r + 226); }
};

// Walks an instrument list (kind 3): stores every whole record in `table` under its
// exchange text and code, and hands each record to `onRecord(view, code, exchange)`.
// Returns the bytes left over after the whole records.
template <typename Table, typename OnRecord>
std::size_t storeInstruments(const char* body, std::size_t bodyLength, Table& table, OnRecord&& onRecord)
{
    const RecordSpan span = recordsOf(body, bodyLength, kInstrumentRecord);
    for (std::size_t i = 0; i < span.count; ++i) {
        const char* r = span.first + kInstrumentRecord * i;
        const InstrumentRecordView view{r};
        const std::string code = view.code();
        const std::string exchange = view.exchange();
        std::memcpy(table[exchange + code].data(), r, kInstrumentRecord);
        onRecord(view, code, exchange);
    }
    return span.remainder;
}

// One subscribe message (kind 11) for the codes of one exchange; empty when a code is
// missing or too long for its record.
inline std::vector<char> subscribeMessage(const std::vector<std::string>& codes, const char* hubExchangeText)
{
    std::vector<char> message;
    if (codes.empty()) return message;
    for (const auto& c : codes)
        if (c.size() > kMaxSubscribeCode) return message;
    const std::size_t length = kBodyPrefix + kSubscriptionRecord * codes.size();
    message.assign(length, '\0');
    writeI32(message.data(), kSubscribe);
    writeI32(message.data() + 4, static_cast<std::int32_t>(length));
    const std::size_t exLength = std::min<std::size_t>(std::strlen(hubExchangeText), 2);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        char* rec = message.data() + kBodyPrefix + kSubscriptionRecord * i;
        std::memcpy(rec, codes[i].data(), codes[i].size());
        std::memcpy(rec + 33, hubExchangeText, exLength);
    }
    return message;
}

} // namespace L1
} // namespace Feeds
} // namespace QV
