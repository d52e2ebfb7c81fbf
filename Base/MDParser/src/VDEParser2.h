#pragma once

#include <QV/Base/Adapter/MDRecords.h>
#include <QV/Base/Common/MemoryPool.h>
#include <QV/Base/Common/PackedCodeIndex.h>

#include <fast/Program.h>
#include <fast/ProgramDecoder.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QV {
namespace Base {
namespace MDParser {

// One price level of a level-2 snapshot image, with its order queue.
struct VdeOrderEntry {
    std::int32_t orderQueueOperator = 0; // 1 add, 2 modify, 3 delete
    std::int32_t entryId = 0;            // position in the level's queue, from 0
    std::int32_t volume = 0;             // as published: saturated to 32 bits when decoded
};

struct VdePriceLevel {
    std::int32_t raw = 0;                // the price times 1000: the level's key in its book
    std::int32_t priceLevelOperator = 0; // 1 add, 2 modify, 3 delete
    double price = 0;
    std::int64_t volume = 0; // as published: saturated to 64 bits when decoded
    std::int32_t numOrders = 0;
    std::int32_t queueLength = 0;
    std::vector<VdeOrderEntry> orders;
};

// Bid or offer levels in ascending raw price. A removed level keeps its storage (its order
// queue's too) for the next one, so once the books have grown to the stream's depth the
// images and updates allocate nothing.
class VdeBook {
public:
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    VdePriceLevel* begin() { return m_levels.data(); }
    VdePriceLevel* end() { return m_levels.data() + m_size; }
    const VdePriceLevel* begin() const { return m_levels.data(); }
    const VdePriceLevel* end() const { return m_levels.data() + m_size; }
    VdePriceLevel* find(std::int32_t raw);
    // The level of a raw price, added blank when there is none.
    VdePriceLevel& operator[](std::int32_t raw);
    void erase(std::int32_t raw);
    // The levels of one decoded sequence: each is a blank level past the end, outside the
    // book, filled in place; settle() then puts them in order as if each had been placed in
    // turn, a later level replacing an earlier one of the same price.
    VdePriceLevel& append()
    {
        const std::size_t at = m_size + m_pending;
        if (at == m_levels.size()) grow();
        ++m_pending;
        VdePriceLevel& level = m_levels[at];
        blank(level);
        return level;
    }
    void settle();
    void clear()
    {
        m_size = 0;
        m_pending = 0;
    }
    void swap(VdeBook& other)
    {
        m_levels.swap(other.m_levels);
        std::swap(m_size, other.m_size);
        std::swap(m_pending, other.m_pending);
    }

private:
    std::size_t position(std::int32_t raw) const; // first level not below raw
    void place(); // puts the level at m_size in order
    [[gnu::noinline]] void grow();
    static void blank(VdePriceLevel& level)
    {
        level.raw = 0;
        level.priceLevelOperator = 0;
        level.price = 0;
        level.volume = 0;
        level.numOrders = 0;
        level.queueLength = 0;
        level.orders.clear(); // the queue keeps its storage
    }

    std::vector<VdePriceLevel> m_levels; // the first m_size are in use
    std::size_t m_size = 0;
    std::size_t m_pending = 0; // appended levels after the book, not yet settled
};

// The Shanghai level-2 (VDE) sub-parser: packets of FAST messages, copied on the feed's
// thread and decoded per category (6 and 7) on two worker threads of its own, one packet
// at a time per category. Trades (3201), virtual auction prices (3107), index snapshots
// (3113) and snapshot images with levels and order queues (3202) become L2Trade, L2Tick
// and L2Index records, raised from the worker threads.
//
// Threads: init once; onPackage from one feed thread at a time; the destructor waits for
// the queued packets and joins the workers.
class VDEParser2 {
public:
    using L1Tick = QV::Base::Adapter::L1Tick;
    using L2Tick = QV::Base::Adapter::L2Tick;
    using L2Index = QV::Base::Adapter::L2Index;
    using L2Order = QV::Base::Adapter::L2Order;
    using L2Trade = QV::Base::Adapter::L2Trade;
    using ForQuote = QV::Base::Adapter::ForQuote;

    static constexpr int kPacketHeader = 20;
    static constexpr int kMaxPacket = 32768; // largest packet taken
    static constexpr int kOrderDetail = 100; // order volumes behind a published L2Tick

    VDEParser2();
    ~VDEParser2();
    VDEParser2(const VDEParser2&) = delete;
    VDEParser2& operator=(const VDEParser2&) = delete;

    boost::signals2::signal<void(L1Tick*)> sigL1Tick;     // never raised
    boost::signals2::signal<void(ForQuote*)> sigForQuote; // never raised
    boost::signals2::signal<void(L2Index*)> sigL2Index;
    boost::signals2::signal<void(L2Tick*)> sigL2Tick;
    boost::signals2::signal<void(L2Order*)> sigL2Order; // never raised
    boost::signals2::signal<void(L2Trade*)> sigL2Trade;

    // Raises the records straight through the owner's signals rather than through this
    // parser's own: a record then costs one signal call, not two. Called once, before the
    // first block.
    void raiseThrough(boost::signals2::signal<void(L2Index*)>& l2Index, boost::signals2::signal<void(L2Tick*)>& l2Tick,
                      boost::signals2::signal<void(L2Trade*)>& l2Trade);

    // 0 ready; -1 when the template file cannot be read or loaded (packets are then dropped).
    int init(const std::string& templateFile);
    // One type-2001 RawMD block of `length` bytes. Returns at once.
    void onPackage(const char* block, unsigned int length);
    // Waits until every packet queued so far is decoded (tests and orderly shut-down).
    void drain();

    // The image of one instrument: its published block and its two books.
    struct L2TickData {
        L2Tick* m_tick = nullptr; // m_tickBlockSize bytes from m_tickPool; null: a free entry
        VdeBook m_bidBook;
        VdeBook m_askBook;
        int m_detailUsed = 0; // order volumes the block's last fill wrote
    };

    class MessageReader;

private:
    void addCategory(int category);
    struct Inbox;
    void takeInbox(int category, Inbox& inbox);
    void parseInStrand(int category, const char* packet, const char* source);
    void onTrade(MessageReader& m);
    void onAuction(MessageReader& m);
    void onIndex(MessageReader& m);
    void onSnapshot(MessageReader& m);
    int modifyTick(L2TickData& image, const L2Tick& update, VdeBook& bids, VdeBook& asks);
    void fillLevels(L2TickData& image);
    void dropImages();
    L2Tick* takeTickBlock();
    L2TickData* findImage(const char* id);
    L2TickData* addImage(const char* id);
    void eraseImage(const char* id, L2TickData& image);

    std::unique_ptr<fast::Templates> m_templates;
    std::unique_ptr<fast::Program> m_program; // the templates compiled into the records' fields
    boost::asio::io_context m_io;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work;
    std::vector<std::thread> m_threads;
    std::map<int, std::shared_ptr<boost::asio::io_context::strand>> m_strands;
    // Packets waiting for their category's worker. The feed thread copies each packet into
    // the current chunk (one copy into storage that is reused) and posts a hand-over only
    // when none is queued; the worker takes every filled chunk at once and gives them back
    // when it has decoded them. So a burst of packets costs one post and no allocation once
    // the chunks are made, and packets keep their order.
    static constexpr std::size_t kChunk = 65536; // holds the largest packet with its head
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0; // packets, each behind its PacketHead
    };
    // Chunks outlive their parser: a parser made later takes them rather than new storage.
    static std::unique_ptr<Chunk> makeChunk();
    static void keepChunks(std::vector<std::unique_ptr<Chunk>>& chunks);
    struct Inbox {
        std::mutex mutex;
        std::vector<std::unique_ptr<Chunk>> filled; // oldest first; the last is being filled
        std::vector<std::unique_ptr<Chunk>> spare;
        bool posted = false;                        // a hand-over is queued that has not taken `filled` yet
        std::vector<std::unique_ptr<Chunk>> taken;  // the worker's batch
    };
    std::map<int, std::unique_ptr<Inbox>> m_inboxes;
    std::map<int, std::unique_ptr<fast::ProgramDecoder>> m_decoders;
    std::map<int, std::unique_ptr<MessageReader>> m_readers;

    // Images and index records: one category carries them, but a lock keeps a feed that
    // sends them on both categories safe.
    std::mutex m_stateMutex;
    // Images by security id (index in m_images + 1), found without a string per message; an
    // image dropped or erased keeps its books' storage for the next one.
    QV::Base::Common::PackedCodeIndex<std::uint32_t> m_imageIndex;
    std::vector<L2TickData> m_images;
    std::vector<std::uint32_t> m_freeImages;
    std::map<std::string, L2Index> m_indexes;
    std::int32_t m_expectedSeq = 0;
    std::int32_t m_tradingDay = 0;
    std::int32_t m_tickBlockSize = 1121;
    QV::Base::Common::MemoryPool m_tickPool{1, 2048, 16};

    boost::signals2::signal<void(L2Index*)>* m_outL2Index = &sigL2Index;
    boost::signals2::signal<void(L2Tick*)>* m_outL2Tick = &sigL2Tick;
    boost::signals2::signal<void(L2Trade*)>* m_outL2Trade = &sigL2Trade;
};

} // namespace MDParser
} // namespace Base
} // namespace QV
