#pragma once

// What a sort reads of one model, kept side by side under version numbers, so that sorting
// thousands of rows reads a cache line or two per model and takes no lock. The snapshot's
// part and the record's part each have one writer at a time (under that store's own lock)
// and a version of their own: the writer makes it odd, stores and makes it even again. A
// reader retries while either version was odd or moved. Writers and readers: any thread.

#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/TickInner.h>

#include <atomic>
#include <cstdint>
#include <cstring>

class alignas(64) SortImage {
public:
    // One 64-bit word each. The versions and the first seven words share the first cache line,
    // which holds the code and the common price columns.
    enum Word : unsigned {
        SnapCode0, // the snapshot key's code, bytes 0-7, zero after its end (0: no key)
        RecordCode0, // the record's code, bytes 0-7
        Last,
        Open,
        High,
        Low,
        Volume,
        Turnover,
        BidPrice, // 0 without a bid level
        BidQty,
        AskPrice,
        AskQty,
        SnapPreClose,
        RecordPreClose,
        HalfTick, // half the record's price tick
        SnapCode1,
        SnapCode2,
        SnapCode3,
        RecordCode1,
        RecordCode2,
        RecordCode3,
        NameHead, // the name's bytes 0-7 as a big-endian number, zero after its end
        NameNext, // bytes 8-15
        WordCount
    };

    SortImage()
    {
        m_snapVersion.store(0, std::memory_order_relaxed);
        m_recordVersion.store(0, std::memory_order_relaxed);
        for (auto& w : m_words) w.store(0, std::memory_order_relaxed);
    }
    SortImage(const SortImage&) = delete;
    SortImage& operator=(const SortImage&) = delete;

    // Calls `read(*this)` until it ran over one unchanged image; `read` uses word() and
    // number() only, and may run more than once.
    template <typename Read>
    void read(Read&& read) const
    {
        for (;;) {
            const std::uint32_t s = m_snapVersion.load(std::memory_order_acquire);
            const std::uint32_t r = m_recordVersion.load(std::memory_order_acquire);
            if (((s | r) & 1) == 0) {
                read(*this);
                std::atomic_thread_fence(std::memory_order_acquire);
                if (m_snapVersion.load(std::memory_order_relaxed) == s &&
                    m_recordVersion.load(std::memory_order_relaxed) == r)
                    return;
            }
            relax();
        }
    }
    std::uint64_t word(Word w) const { return m_words[w].load(std::memory_order_relaxed); }
    double number(Word w) const
    {
        const std::uint64_t bits = word(w);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // Asks the processor for the first `lines` cache lines (a sort walks thousands of models).
    void prefetch(int lines) const
    {
        const char* p = reinterpret_cast<const char*>(this);
        for (int i = 0; i < lines; ++i) __builtin_prefetch(p + 64 * i);
    }

    // The snapshot's part; under the snapshot's write lock.
    void setSnapshot(const TickInner& t)
    {
        std::uint64_t code[4];
        codeWords(t.key.code, code);
        Writing w(m_snapVersion);
        put(SnapCode0, code[0]);
        put(SnapCode1, code[1]);
        put(SnapCode2, code[2]);
        put(SnapCode3, code[3]);
        putNumber(Last, t.last);
        putNumber(Open, t.open);
        putNumber(High, t.high);
        putNumber(Low, t.low);
        put(Volume, static_cast<std::uint64_t>(t.volume));
        putNumber(Turnover, t.turnover);
        putNumber(BidPrice, t.bidLevelCount > 0 ? t.bidLevels[0].price : 0.0);
        put(BidQty, static_cast<std::uint64_t>(t.bidLevelCount > 0 ? t.bidLevels[0].volume : 0));
        putNumber(AskPrice, t.askLevelCount > 0 ? t.askLevels[0].price : 0.0);
        put(AskQty, static_cast<std::uint64_t>(t.askLevelCount > 0 ? t.askLevels[0].volume : 0));
        putNumber(SnapPreClose, t.preClose);
    }

    // The record's part; under the record's lock.
    void setRecord(const Market::QuoteDef::QuoteInstrumentInfo& r, std::size_t preCloseAt)
    {
        using Info = Market::QuoteDef::QuoteInstrumentInfo;
        std::uint64_t code[4];
        codeWords(reinterpret_cast<const char*>(r.data() + Info::CodeAt), code);
        const char* name = reinterpret_cast<const char*>(r.data() + Info::NameAt);
        const std::size_t nameSize = strnlen(name, Info::nameRoom);
        const std::uint64_t head = bigEndian(name, nameSize, 0);
        const std::uint64_t next = bigEndian(name, nameSize, 8);
        Writing w(m_recordVersion);
        put(RecordCode0, code[0]);
        put(RecordCode1, code[1]);
        put(RecordCode2, code[2]);
        put(RecordCode3, code[3]);
        put(NameHead, head);
        put(NameNext, next);
        putNumber(RecordPreClose, r.getDouble(preCloseAt));
        putNumber(HalfTick, r.priceTick() * 0.5);
    }

    // Up to 8 bytes of `text` from `from` as an unsigned big-endian number, zero after the end:
    // numbers that differ order as the texts do.
    static std::uint64_t bigEndian(const char* text, std::size_t size, std::size_t from)
    {
        unsigned char bytes[8] = {};
        if (from < size) std::memcpy(bytes, text + from, size - from < 8 ? size - from : 8);
        std::uint64_t v;
        std::memcpy(&v, bytes, sizeof v);
        return __builtin_bswap64(v); // the first byte becomes the highest
    }

private:
    // Holds a version odd while its one writer stores.
    class Writing {
    public:
        explicit Writing(std::atomic<std::uint32_t>& version)
            : m_version(version)
            , m_odd(version.load(std::memory_order_relaxed) + 1)
        {
            m_version.store(m_odd, std::memory_order_relaxed);
            // The odd version is seen before any word this writer stores.
            std::atomic_thread_fence(std::memory_order_release);
        }
        ~Writing() { m_version.store(m_odd + 1, std::memory_order_release); }
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        std::atomic<std::uint32_t>& m_version;
        const std::uint32_t m_odd;
    };

    static void relax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    // A code of at most 31 bytes as four native words, zero from its end on.
    static void codeWords(const char* code, std::uint64_t (&out)[4])
    {
        std::memcpy(out, code, sizeof out);
        out[3] &= ~(0xffULL << 56); // byte 31 always ends it
        bool ended = false;
        for (std::uint64_t& w : out) {
            if (ended) {
                w = 0;
                continue;
            }
            // The lowest set bit marks the first zero byte (higher ones may be false).
            const std::uint64_t zeros = (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
            if (zeros) {
                const int first = __builtin_ctzll(zeros) / 8;
                w &= first == 0 ? 0 : (~0ULL >> (64 - 8 * first));
                ended = true;
            }
        }
    }
    void put(Word w, std::uint64_t v) { m_words[w].store(v, std::memory_order_relaxed); }
    void putNumber(Word w, double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        put(w, bits);
    }

    // 32 bits each, so both share the first word: a reader would have to sleep through 2^31
    // updates of one model for a version to come round again.
    std::atomic<std::uint32_t> m_snapVersion;
    std::atomic<std::uint32_t> m_recordVersion;
    std::atomic<std::uint64_t> m_words[WordCount];
};
