#pragma once

// What a sort reads of one model, kept side by side under a version number, so that sorting
// thousands of rows reads a cache line or two per model and takes no lock. A writer (a
// snapshot or a record change, under that store's own lock) makes the version odd, stores
// and makes it even again; writers of the two stores exclude each other through the version.
// A reader retries while the version was odd or moved. Writers and readers: any thread.

#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/TickInner.h>

#include <atomic>
#include <cstdint>
#include <cstring>

class alignas(64) SortImage {
public:
    // One 64-bit word each. The version and the first seven words share the first cache line,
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
        m_version.store(0, std::memory_order_relaxed);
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
            const std::uint64_t v = m_version.load(std::memory_order_acquire);
            if ((v & 1) == 0) {
                read(*this);
                std::atomic_thread_fence(std::memory_order_acquire);
                if (m_version.load(std::memory_order_relaxed) == v) return;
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
        Writing w(*this);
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
        Writing w(*this);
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
    // Holds the version odd; waits while another writer holds it.
    class Writing {
    public:
        explicit Writing(SortImage& image)
            : m_image(image)
        {
            std::uint64_t v = image.m_version.load(std::memory_order_relaxed);
            for (;;) {
                if ((v & 1) == 0 &&
                    image.m_version.compare_exchange_weak(v, v + 1, std::memory_order_acquire,
                                                          std::memory_order_relaxed))
                    break;
                relax();
                v = image.m_version.load(std::memory_order_relaxed);
            }
            // The odd version is seen before any word this writer stores.
            std::atomic_thread_fence(std::memory_order_release);
            m_odd = v + 1;
        }
        ~Writing() { m_image.m_version.store(m_odd + 1, std::memory_order_release); }
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        SortImage& m_image;
        std::uint64_t m_odd = 0;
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
        char bytes[32] = {};
        std::memcpy(bytes, code, strnlen(code, sizeof bytes - 1));
        std::memcpy(out, bytes, sizeof bytes);
    }
    void put(Word w, std::uint64_t v) { m_words[w].store(v, std::memory_order_relaxed); }
    void putNumber(Word w, double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        put(w, bits);
    }

    std::atomic<std::uint64_t> m_version;
    std::atomic<std::uint64_t> m_words[WordCount];
};
