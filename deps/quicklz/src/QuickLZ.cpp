#include <quicklz/QuickLZ.h>

#include <cstring>
#include <type_traits>

namespace quicklz {

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

#if defined(__GNUC__)
#  define QLZ_LIKELY(x) __builtin_expect(!!(x), 1)
#  define QLZ_UNLIKELY(x) __builtin_expect(!!(x), 0)
#  define QLZ_ALWAYS_INLINE __attribute__((always_inline))
#else
#  define QLZ_ALWAYS_INLINE
#  define QLZ_LIKELY(x) (x)
#  define QLZ_UNLIKELY(x) (x)
#endif

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
inline u32 toLe32(u32 v) { return __builtin_bswap32(v); }
inline u64 toLe64(u64 v) { return __builtin_bswap64(v); }
inline u16 toLe16(u16 v) { return __builtin_bswap16(v); }
#else
inline u32 toLe32(u32 v) { return v; }
inline u64 toLe64(u64 v) { return v; }
inline u16 toLe16(u16 v) { return v; }
#endif

inline u32 load32(const u8* p)
{
    u32 v;
    std::memcpy(&v, p, 4);
    return toLe32(v);
}
inline u64 load64(const u8* p)
{
    u64 v;
    std::memcpy(&v, p, 8);
    return toLe64(v);
}
inline u32 load16(const u8* p)
{
    u16 v;
    std::memcpy(&v, p, 2);
    return toLe16(v);
}
inline void store32(u8* p, u32 v)
{
    v = toLe32(v);
    std::memcpy(p, &v, 4);
}
inline void store64(u8* p, u64 v)
{
    v = toLe64(v);
    std::memcpy(p, &v, 8);
}
inline void store16(u8* p, u32 v)
{
    u16 w = toLe16(static_cast<u16>(v));
    std::memcpy(p, &w, 2);
}

// Only the low 24 bits take part, so a 4-byte load hashes the same as three bytes.
inline u32 hash3(u32 v) { return ((v >> 12) ^ v) & (kHashSlots - 1); }

inline u32 read3(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16; }

// Tables hold base + position, base growing from block to block, so a table serves the
// next block without being cleared: entries of earlier blocks lie below its base. Returns
// the base for a block of n bytes; clears the table when the bases would overflow.
inline u32 beginBlock(std::uint32_t& nextBase, void* table, std::size_t tableBytes, std::size_t n)
{
    u32 base = nextBase;
    if (base == 0 || n >= 0xffffffffu - base) {
        std::memset(table, 0, tableBytes);
        base = 1;
    }
    nextBase = base + static_cast<u32>(n);
    return base;
}

// Data before the last 10 bytes may start a reference; references end 4 bytes before the end.
constexpr std::size_t kTailLiterals = 10;
constexpr std::size_t kMatchEndGuard = 4;
constexpr std::size_t kMaxMatch = 255;
constexpr u32 kCwordMark = 1u << 31;
constexpr u32 kCwordItems = 31;

inline unsigned ctz64(u64 x) { return static_cast<unsigned>(__builtin_ctzll(x)); }

// Length of the common prefix of a and b, at least `from` (already known equal), at most `limit`.
inline std::size_t commonLength(const u8* a, const u8* b, std::size_t from, std::size_t limit)
{
    std::size_t len = from;
    while (len + 8 <= limit) {
        const u64 x = load64(a + len) ^ load64(b + len);
        if (x != 0) return len + (ctz64(x) >> 3);
        len += 8;
    }
    while (len < limit && a[len] == b[len]) ++len;
    return len;
}

// As commonLength for a limit of at least 8, ending with one compare of the last eight
// bytes before the limit (those below the length so far are known equal).
inline std::size_t commonLengthLong(const u8* a, const u8* b, std::size_t from, std::size_t limit)
{
    std::size_t len = from;
    while (len + 8 <= limit) {
        const u64 x = load64(a + len) ^ load64(b + len);
        if (x != 0) return len + (ctz64(x) >> 3);
        len += 8;
    }
    if (len == limit) return len;
    len = limit - 8;
    const u64 x = load64(a + len) ^ load64(b + len);
    return x == 0 ? limit : len + (ctz64(x) >> 3);
}

// Seven equal bytes from p on: the only case in which a reference one byte back is used,
// since the decompressor then finds the same bytes three back.
inline bool sameSeven(const u8* p)
{
    const u32 run = u32(p[0]) * 0x01010101u;
    return load32(p) == run && load32(p + 3) == run;
}

// Control words fill from the top: an item's bit enters at bit 31 and moves down one place
// per item, behind a marker bit that reaches bit 0 once the word holds 31 items.
constexpr u32 kCwordEmpty = kCwordMark;

// The control word as stored: item k at bit k, the marker at bit 31.
inline u32 finishCword(u32 cword)
{
    const unsigned items = 31 - static_cast<unsigned>(__builtin_ctz(cword));
    return (items == 0 ? 0 : cword >> (32 - items)) | kCwordMark;
}

// Blocks up to this size tell their own table entries from older ones by a base, as the
// decompressor does, instead of clearing the table: for a small block (an order, a reply)
// clearing 4096 slots costs more than compressing it.
constexpr std::size_t kTaggedMax = 4096;

// An empty slot holds bytes that do not hash to it, so no position matches it.
inline void clearTable(u32 (*table)[2])
{
    for (u32 h = 0; h < kHashSlots; ++h) {
        table[h][0] = h ^ 1;
        table[h][1] = 0;
    }
}

// Items of the block body; returns the body length, or 0 when the data compresses too
// poorly and is to be stored instead. Large blocks clear the table first; filling it anew
// costs them less than telling this block's entries from older ones in the loop. Small
// (Tagged) ones store base + position, the base rising from block to block, so that an
// entry below the base belongs to an earlier block and matches nothing. Either way position
// 0 (never referred to, as in 64-bit reference blocks) does not enter the table.
template <bool Tagged>
std::size_t compressBody(const u8* src, std::size_t n, u8* out, CompressState& state)
{
    u32(*const table)[2] = state.slot;
    u32 base = 0;
    if (Tagged) {
        base = state.nextBase;
        if (base == 0 || n >= 0xffffffffu - base) {
            clearTable(table);
            base = 1;
        }
        state.nextBase = base + static_cast<u32>(n);
    } else {
        clearTable(table);
        state.nextBase = 0; // untagged positions now fill the table
    }

    u8* cwordAt = out;
    u8* d = out + 4;
    u32 cword = kCwordEmpty;
    u32 i = 0;
    u32 refEnd = 0; // where the last reference ended
    // Short reference lengths are either measured a byte at a time, so that predicted
    // branches give the next position before the loads arrive, or by one wide compare that
    // has no branch to mispredict. The first pays on periodic data (fixed-size records),
    // whose lengths follow a pattern the predictor learns and whose references repeat
    // their distance; it costs much on text. A control word in which some reference
    // repeats the previous distance selects it for the next one.
    u32 lastDistance = 0;
    u32 repeatedDistances = 0;
    bool stepLengths = false;

    // One item at position i. Far from the end (kFar) a reference may run the longest length
    // and the position needs no check against the last start.
    const u32 end = static_cast<u32>(n);
    auto item = [&](auto far, auto step) QLZ_ALWAYS_INLINE {
        const u32 fetch = load32(src + i);
        const u32 h = hash3(fetch);
        u32* const slot = table[h];
        const u32 diff = fetch ^ slot[0];
        const u32 o = slot[1] - base;
        slot[0] = fetch;
        slot[1] = base + i;
        const u32 distance = i - o;

        // Three equal bytes at a usable earlier position of this block.
        if ((diff & 0xffffff) == 0 && (!Tagged || o < i) &&
            (distance > 2 || (distance == 1 && i - refEnd >= 3 && i > 3 && sameSeven(src + i - 3)))) {
            cword = (cword >> 1) | kCwordMark;
            const u32 code = h << 4;
            repeatedDistances += distance == lastDistance;
            lastDistance = distance;
            u32 limit = static_cast<u32>(kMaxMatch);
            if (!decltype(far)::value) {
                limit = end - static_cast<u32>(kMatchEndGuard) - i;
                if (limit > kMaxMatch) limit = kMaxMatch;
            }
            u32 len = 3;
            if (decltype(step)::value) {
                if (diff == 0) { // the limit is at least 7
                    len = 4;
                    while (len < 8 && src[o + len] == src[i + len]) ++len;
                    if (len == 8) {
                        len = limit <= 8 ? limit : static_cast<u32>(commonLengthLong(src + o, src + i, 8, limit));
                    }
                }
            } else {
                // No branch on the fourth byte either: it is as often equal as not on text.
                len = static_cast<u32>(commonLength(src + o, src + i, 3, limit));
            }
            if (len < 18) {
                store16(d, code | (len - 2));
                d += 2;
            } else {
                store16(d, code);
                d[2] = static_cast<u8>(len);
                d += 3;
            }
            i += len;
            refEnd = i;
        } else {
            *d++ = static_cast<u8>(fetch);
            ++i;
            cword >>= 1;
        }
    };

    if (n > kTailLiterals) {
        const u32 lastStart = static_cast<u32>(n - kTailLiterals - 1);
        const u32 half = static_cast<u32>(n >> 1);
        // A control word's items starting at or before this stay before the last start and
        // at least the longest reference away from the end.
        const u32 farEnd = lastStart > kCwordItems * kMaxMatch ? lastStart - kCwordItems * kMaxMatch : 0;
        *d++ = src[0];
        cword >>= 1;
        i = 1;
        while (i <= lastStart) {
            if (QLZ_UNLIKELY(cword & 1)) {
                // Past the middle, give up once the output is not at least 1/32 smaller.
                const std::size_t produced = static_cast<std::size_t>(d - out);
                if (i > half && produced > i - (i >> 5)) return 0;
                store32(cwordAt, (cword >> 1) | kCwordMark);
                cwordAt = d;
                d += 4;
                cword = kCwordEmpty;
                stepLengths = repeatedDistances != 0;
                repeatedDistances = 0;
            }
            // A whole control word far from the end runs in a loop of its own per way of
            // measuring lengths.
            if (QLZ_LIKELY(i < farEnd && cword == kCwordEmpty)) {
                if (stepLengths) {
                    do {
                        item(std::true_type{}, std::true_type{});
                    } while (!(cword & 1));
                } else {
                    do {
                        item(std::true_type{}, std::false_type{});
                    } while (!(cword & 1));
                }
            } else if (stepLengths) {
                item(std::false_type{}, std::true_type{});
            } else {
                item(std::false_type{}, std::false_type{});
            }
        }
    }

    while (i < n) {
        if (cword & 1) {
            store32(cwordAt, (cword >> 1) | kCwordMark);
            cwordAt = d;
            d += 4;
            cword = kCwordEmpty;
        }
        *d++ = src[i++];
        cword >>= 1;
    }
    store32(cwordAt, finishCword(cword));

    std::size_t len = static_cast<std::size_t>(d - out);
    // A block is never shorter than the long header, so its size can always be read.
    if (len < 9) {
        std::memset(d, 0, 9 - len);
        len = 9;
    }
    return len;
}

inline void copy16(u8* d, const u8* s)
{
    std::memcpy(d, s, 16);
}

// Copies a reference of len bytes from `dist` back; may write up to 15 bytes past the end
// when there is room for them below cap.
inline void copyMatch(u8* d, std::size_t dist, std::size_t len, std::size_t room)
{
    const u8* s = d - dist;
    u8* const end = d + len;
    if (QLZ_LIKELY(dist >= 16 && len + 16 <= room)) {
        do {
            copy16(d, s);
            d += 16;
            s += 16;
        } while (d < end);
    } else if (dist >= 8 && len + 8 <= room) {
        do {
            std::memcpy(d, s, 8);
            d += 8;
            s += 8;
        } while (d < end);
    } else if (len + 8 <= room) {
        // A short pattern repeated (a run of one byte, the zero fields of a record): its bytes
        // spread over eight in a register, then stored eight at a time; a pattern that does
        // not divide eight continues from a whole number of patterns back, eight or more
        // bytes behind. (The load may take bytes past the pattern; they are shifted out.)
        const u64 pattern = load64(s) & ((u64(1) << (8 * dist)) - 1);
        u64 w = pattern;
        for (std::size_t k = dist; k < 8; k += dist) w |= pattern << (8 * k);
        store64(d, w);
        if ((8 % dist) == 0) {
            for (u8* p = d + 8; p < end; p += 8) store64(p, w);
        } else {
            const std::size_t stride = dist * ((8 + dist - 1) / dist);
            for (u8* p = d + 8; p < end; p += 8) std::memcpy(p, p - stride, 8);
        }
    } else {
        while (d < end) *d++ = *s++;
    }
}

// Enters the last one or two literals before a reference or a run (`count` of them, their
// bytes first in the low byte of `bytes`), now that the item at op supplies the bytes after
// them in `next` (at least two).
inline void enterPending(u32* table, u32 at, u32 count, u32 bytes, u64 next)
{
    const u64 w = bytes | next << (8 * count);
    table[hash3(static_cast<u32>(w))] = at - count;
    if (count == 2) table[hash3(static_cast<u32>(w >> 8))] = at - 1;
}

// The decompressor enters every item start into its table, in order, once the three bytes
// from it are known; a reference looks its slot up before the two positions just before it
// are entered, which the compressor's rules allow for. The bytes are taken from the block
// or from the reference's source, never read back from output just written, which would
// wait for those stores. The reference's own slot is the hash in its code.
std::ptrdiff_t decompressBody(const u8* block, std::size_t end, std::size_t ip, u8* out,
                              std::size_t size, std::size_t cap, DecompressState& state)
{
    u32* const table = state.offset;
    const u32 base = beginBlock(state.nextBase, table, sizeof(state.offset), size);

    // Below this output position literals come in runs; from it on every item is a literal.
    const std::size_t literalTail = size > kTailLiterals + 1 ? size - kTailLiterals - 1 : 0;
    std::size_t op = 0;
    // Literals just before op not yet entered (0-2) and their bytes, the first lowest.
    u32 pending = 0;
    u32 pendingBytes = 0;
    u32 cword = 1;

    for (;;) {
        if (cword == 1) {
            if (QLZ_UNLIKELY(ip + 4 > end)) return -1;
            cword = load32(block + ip);
            ip += 4;
        }
        if (cword & 1) {
            cword >>= 1;
            if (QLZ_UNLIKELY(ip + 2 > end)) return -1;
            const u32 code = load16(block + ip);
            ip += 2;
            std::size_t len = (code & 0xf) + 2;
            if (QLZ_UNLIKELY(len == 2)) {
                // Long form; compressors use it from 18 bytes on, a length below 3 is damage.
                if (ip >= end) return -1;
                len = block[ip++];
                if (len < 3) return -1;
            }
            if (QLZ_UNLIKELY(len > size - op)) return -1;
            const u32 h = (code >> 4) & 0xfff;
            // Entries of earlier blocks lie below base and come out beyond op.
            const std::size_t from = static_cast<u32>(table[h] - base);
            if (QLZ_UNLIKELY(from >= op)) return -1;
            // Every entry is at least three back, so the source's first two bytes are the
            // reference's first two.
            if (pending != 0) {
                const u8* s = out + from;
                const u64 next = op + 8 <= cap ? load64(s) : (u64(s[0]) | u64(s[1]) << 8);
                enterPending(table, base + static_cast<u32>(op), pending, pendingBytes, next);
                pending = 0;
            }
            table[h] = base + static_cast<u32>(op);
            copyMatch(out + op, op - from, len, cap - op);
            op += len;
        } else if (op < literalTail) {
            std::size_t run = static_cast<std::size_t>(__builtin_ctz(cword | kCwordMark));
            if (run > size - op) run = size - op;
            if (QLZ_UNLIKELY(ip + run > end)) return -1;
            const u8* const lit = block + ip;
            const u32 at = base + static_cast<u32>(op);
            // With a byte to spare after the run, its positions hash from four-byte loads.
            const bool roomy = ip + 32 <= end;
            if (QLZ_LIKELY(roomy && op + 32 <= cap)) {
                copy16(out + op, lit);
                copy16(out + op + 16, lit + 16);
            } else {
                std::memcpy(out + op, lit, run);
            }
            if (QLZ_UNLIKELY(pending != 0)) {
                // A run ended by a control word left its last literals; those whose three
                // bytes are now known join first.
                if (run >= 2) {
                    enterPending(table, at, pending, pendingBytes, load16(lit));
                } else if (pending == 2) {
                    table[hash3(pendingBytes | u32(lit[0]) << 16)] = at - 2;
                }
            }
            std::size_t k = 0;
            if (roomy) {
                for (; k + 3 <= run; ++k) table[hash3(load32(lit + k))] = at + static_cast<u32>(k);
            } else {
                for (; k + 3 <= run; ++k) table[hash3(read3(lit + k))] = at + static_cast<u32>(k);
            }
            // The run's last two positions wait for the next item; a one-byte run keeps the
            // literal before it waiting too. (lit - 1 is within the block: the control word.)
            const u32 lastTwo = load16(lit + run - 2);
            if (run >= 2) {
                pending = 2;
                pendingBytes = lastTwo;
            } else if (pending != 0) {
                pendingBytes = (pendingBytes >> (8 * (pending - 1)) & 0xff) | u32(lit[0]) << 8;
                pending = 2;
            } else {
                pending = 1;
                pendingBytes = lit[0];
            }
            op += run;
            ip += run;
            cword >>= run;
            // The run may have ended the data without passing through the tail.
            if (op == size) return static_cast<std::ptrdiff_t>(size);
        } else {
            while (op < size) {
                if (cword == 1) {
                    ip += 4;
                    cword = kCwordMark;
                }
                if (QLZ_UNLIKELY(ip >= end)) return -1;
                out[op++] = block[ip++];
                cword >>= 1;
            }
            return static_cast<std::ptrdiff_t>(size);
        }
    }
}

} // namespace

std::size_t compress(const void* srcPtr, std::size_t n, void* dstPtr, std::size_t dstCapacity,
                     CompressState& state)
{
    if (n == 0 || n > kMaxInput || dstCapacity < compressBound(n) || srcPtr == nullptr ||
        dstPtr == nullptr) {
        return 0;
    }
    const u8* src = static_cast<const u8*>(srcPtr);
    u8* dst = static_cast<u8*>(dstPtr);
    const std::size_t headerLength = n < 216 ? 3 : 9;

    std::size_t body = n <= kTaggedMax ? compressBody<true>(src, n, dst + headerLength, state)
                                       : compressBody<false>(src, n, dst + headerLength, state);
    const bool compressed = body != 0;
    if (!compressed) {
        std::memcpy(dst + headerLength, src, n);
        body = n;
    }
    const std::size_t total = headerLength + body;

    // Flags: bit 0 compressed, bit 1 long header, bits 2-3 level 1, bit 6 format 1.4 and later.
    u8 flags = static_cast<u8>((compressed ? 1 : 0) | (1 << 2) | (1 << 6));
    if (headerLength == 3) {
        dst[1] = static_cast<u8>(total);
        dst[2] = static_cast<u8>(n);
    } else {
        flags |= 2;
        store32(dst + 1, static_cast<u32>(total));
        store32(dst + 5, static_cast<u32>(n));
    }
    dst[0] = flags;
    return total;
}

bool readHeader(const void* blockPtr, std::size_t avail, BlockHeader& header)
{
    if (blockPtr == nullptr || avail < 1) return false;
    const u8* b = static_cast<const u8*>(blockPtr);
    const bool longHeader = (b[0] & 2) != 0;
    const std::size_t headerLength = longHeader ? 9 : 3;
    if (avail < headerLength) return false;
    header.compressed = (b[0] & 1) != 0;
    header.level = (b[0] >> 2) & 3;
    header.headerLength = headerLength;
    header.blockLength = longHeader ? load32(b + 1) : b[1];
    header.decompressedLength = longHeader ? load32(b + 5) : b[2];
    return true;
}

std::ptrdiff_t decompress(const void* blockPtr, std::size_t blockLen, void* dstPtr,
                          std::size_t dstCapacity, DecompressState& state)
{
    BlockHeader h;
    if (!readHeader(blockPtr, blockLen, h)) return -1;
    if (h.blockLength < h.headerLength || h.blockLength > blockLen) return -1;
    if (h.decompressedLength > dstCapacity) return -1;
    const u8* block = static_cast<const u8*>(blockPtr);
    u8* dst = static_cast<u8*>(dstPtr);
    if (h.decompressedLength > 0 && dst == nullptr) return -1;

    if (!h.compressed) {
        if (h.blockLength - h.headerLength < h.decompressedLength) return -1;
        if (h.decompressedLength > 0) std::memcpy(dst, block + h.headerLength, h.decompressedLength);
        return static_cast<std::ptrdiff_t>(h.decompressedLength);
    }
    // Other levels lay out references differently; an empty compressed block is never made.
    if (h.level != 1 || h.decompressedLength == 0) return -1;
    return decompressBody(block, h.blockLength, h.headerLength, dst, h.decompressedLength,
                          dstCapacity, state);
}

} // namespace quicklz
