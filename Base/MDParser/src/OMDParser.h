#pragma once

#include <QV/Base/Adapter/MDRecords.h>

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace QV {
namespace Base {
namespace MDParser {

// The HKEX OMD-C securities sub-parser: keeps the state the protocol spreads over many
// messages (securities, a tick-ladder order book per security, open, previous-close,
// nominal and closing prices, held statuses, index values) and raises L2Tick, L2Order,
// L2Trade, L2Index and InstrumentStatus records for exchange 7.
//
// Threads: parsePackage may be called from several threads at once, one per channel (a
// security's messages come on one channel). Every shared table has a lock; the lock order
// is m_seqMutex, m_tickMutex, m_indexDataMutex, m_indexMutex, m_securityMutex,
// m_heldMutex, m_openMutex, m_preCloseMutex, m_nominalMutex, m_spreadCodeMutex,
// m_tickTableMutex, m_closeMutex, m_indexDefMutex. m_tickMutex guards the order books as
// well as the snapshots, so a book update and its snapshot take one lock. L2Tick records
// are raised under m_tickMutex and L2Index under m_indexMutex: slots must not call back.
// The code text of a security: at least five digits, zero-padded ("%05u"); 16 bytes suffice.
void codeText(std::uint32_t code, char* out);

class OMDParser {
public:
    using L1Tick = QV::Base::Adapter::L1Tick;
    using L2Tick = QV::Base::Adapter::L2Tick;
    using L2Index = QV::Base::Adapter::L2Index;
    using L2Order = QV::Base::Adapter::L2Order;
    using L2Trade = QV::Base::Adapter::L2Trade;
    using ForQuote = QV::Base::Adapter::ForQuote;
    using InstrumentStatus = QV::Base::Adapter::InstrumentStatus;
    using InstrumentKey = QV::Base::Adapter::InstrumentKey;

    // Loads the day's price files, the spread-code file and the index-name table from the
    // working directory. Never fails: a missing file leaves its table empty.
    explicit OMDParser(const std::string& indexTableFile);
    virtual ~OMDParser();

    boost::signals2::signal<void(L1Tick*)> sigL1Tick; // never raised
    boost::signals2::signal<void(ForQuote*)> sigForQuote; // never raised
    boost::signals2::signal<void(L2Index*)> sigL2Index;
    boost::signals2::signal<void(L2Tick*)> sigL2Tick;
    boost::signals2::signal<void(L2Order*)> sigL2Order;
    boost::signals2::signal<void(L2Trade*)> sigL2Trade;
    boost::signals2::signal<void(InstrumentStatus*)> sigInstrumentStatus;

    // Raises the records straight through the owner's signals rather than through this
    // parser's own: a record then costs one signal call, not two. Called once, before the
    // first block.
    void raiseThrough(boost::signals2::signal<void(L2Index*)>& l2Index, boost::signals2::signal<void(L2Tick*)>& l2Tick,
                      boost::signals2::signal<void(L2Order*)>& l2Order, boost::signals2::signal<void(L2Trade*)>& l2Trade,
                      boost::signals2::signal<void(InstrumentStatus*)>& instrumentStatus);

    // The price-band table of spread table "01". Always 0.
    int init(const std::string& spreadTable);
    // One RawMD block of type 2008 and its length; messages that do not fit it are dropped.
    int parsePackage(const char* block, unsigned int length);

    // One price band, in thousandths: low < price <= high steps by tickSize.
    struct Tick {
        std::int32_t m_tickSize;
        std::int32_t m_low;
        std::int32_t m_high;
    };
    struct Order {
        std::int32_t m_price;
        std::uint64_t m_quantity;
        std::uint32_t m_numberOfOrders;
        std::string toString() const;
    };
    // One side of a book: tick levels 1 to 10, a level holding an order or empty.
    class Side {
    public:
        static constexpr int kLevels = 10;
        bool empty() const { return m_used == 0; }
        int size() const { return __builtin_popcount(m_used); }
        bool has(int level) const { return level >= 1 && level <= kLevels && (m_used >> (level - 1) & 1u); }
        int lowest() const { return __builtin_ctz(m_used) + 1; } // not empty
        const Order& at(int level) const { return m_orders[level - 1]; }
        void put(int level, const Order& order)
        {
            m_orders[level - 1] = order;
            m_used |= 1u << (level - 1);
        }
        void erase(int level)
        {
            if (level >= 1 && level <= kLevels) m_used &= ~(1u << (level - 1));
        }
        void clear() { m_used = 0; }

    private:
        Order m_orders[kLevels];
        std::uint32_t m_used = 0;
    };
    // The bands a book's prices are measured with, once its spread table code is known.
    enum class Bands : std::uint8_t { Unresolved, Table01, Table03 };
    struct OrderBook {
        Side m_bids; // level 1 holds the best price
        Side m_asks;
        Bands m_bands = Bands::Unresolved;
    };
    struct AggregateOrder {
        std::uint64_t m_aggregateQuantity;
        std::int32_t m_price;
        std::uint32_t m_numberOfOrders;
        std::uint16_t m_side; // 0 bid, 1 ask
        std::uint8_t m_priceLevel;
        std::uint8_t m_updateAction; // 0 new, 1 change, 2 delete, 74 clear
        std::string toString() const;
    };
    struct Security {
        std::uint32_t m_securityCode = 0;
        char m_marketCode[5] = {};
        char m_isinCode[13] = {};
        char m_instrumentType[5] = {};
        char m_spreadTableCode[3] = {};
        char m_securityShortName[41] = {};
        char m_currencyCode[4] = {};
        std::uint32_t m_lotSize = 0;
        std::int32_t m_previousClosingPrice = 0;
    };
    struct IndexInfo {
        std::string m_feedCode;
        std::string m_recordCode;
        std::string m_extra;
    };
    struct Index {
        char m_indexCode[12];
        char m_indexSource;
        char m_currencyCode[4];
        char m_reserved;
    };
    struct IndexData {
        char m_indexCode[12] = {};
        char m_indexStatus = 0;
        std::uint64_t m_indexTime = 0;
        std::int64_t m_indexValue = 0;
        std::int64_t m_netChgPrevDay = 0;
        std::int64_t m_highValue = 0;
        std::int64_t m_lowValue = 0;
        std::int64_t m_indexTurnover = 0;
        std::int64_t m_openingValue = 0;
        std::int64_t m_closingValue = 0;
        std::int64_t m_previousSesClose = 0;
        std::int64_t m_indexVolume = 0;
    };

    // The exchange send time of a message in Hong Kong time.
    struct SendTime {
        std::int64_t stamp;    // yyyymmddhhmmssmmm
        std::int32_t day;      // yyyymmdd
        std::int32_t time;     // hhmmssmmm
        std::int32_t adapterDate; // Beijing now, read once per message
        std::int32_t adapterTime;
        std::int32_t clock() const { return time / 1000; } // hhmmss
    };

private:
    int checkSeqNum(const char* message);
    int processMsg(const char* message, std::size_t available);

    int processSecurityDefinition(const char* msg);
    int processTradingSessionStatus(const char* msg, const SendTime& t);
    int processSecurityStatus(const char* msg, const SendTime& t);
    int processNominalPrice(const char* msg);
    int processTradeTicker(const char* msg, const SendTime& t);
    int processAggregateOrderBook(const char* msg, const SendTime& t);
    int processStatistics(const char* msg, const SendTime& t);
    int processClosingPrice(const char* msg, const SendTime& t);
    int processTradingDayChange();
    int processMarketTurnover(const char* msg, const SendTime& t);
    int processIndexDefinition(const char* msg);
    int processIndexData(const char* msg, const SendTime& t);

    // The snapshot of a security with what is known of it; callers hold m_tickMutex.
    struct TickEntry {
        L2Tick tick;
        bool officialClose = false; // the closing price came today: the nominal price stays out
        bool openKnown = false;     // m_openPrices holds the code
        std::int32_t openMissingDay = 0; // the day the missing open price was last logged
    };
    TickEntry& getL2Tick(std::uint32_t securityCode, const SendTime& t);
    // Callers hold m_indexMutex.
    std::shared_ptr<L2Index> getL2Index(const std::string& recordCode, const SendTime& t);
    void fillL2Index(L2Index& index, const IndexData& data, const std::string& recordCode);

    // Order book; callers hold m_tickMutex.
    // The price band of a price for the security's spread table; null when there is none.
    // Bands live as long as the parser (the table is filled once by init, before any block).
    const Tick* getTick(std::uint32_t securityCode, OrderBook& book, std::int32_t price);
    const Tick* band01(std::int32_t price) const;
    static int tickDistance(const Tick& tB, const Tick& tW, std::int32_t better, std::int32_t worse, bool bid);
    int getTickLevel(std::uint32_t securityCode, OrderBook& book, const AggregateOrder& entry);
    int applyAggregateOrder(std::uint32_t securityCode, const AggregateOrder& entry);
    int addOrder(std::uint32_t securityCode, const AggregateOrder& entry);
    int updateOrder(std::uint32_t securityCode, const AggregateOrder& entry);
    int deleteOrder(std::uint32_t securityCode, const AggregateOrder& entry);
    int clearOrderBook(std::uint32_t securityCode);
    int updateAddTickLevel(std::uint32_t securityCode, OrderBook& book, Side& side, std::int32_t newBest, int sideCode);
    void rebaseLevels(Side& side);
    // The price of every level of a side, the empty ones by their steps from the best.
    void sidePrices(std::uint32_t securityCode, OrderBook& book, const Side& side, int direction,
                    std::int32_t (&prices)[Side::kLevels]);
    void fillL2TickLevels(L2Tick& tick, std::uint32_t securityCode, OrderBook& book);
    void clearOrderBookMap();

    // Price files in the working directory.
    int saveOpenPrice(std::string code, double price);
    int savePreClosingPrice(std::string code, double price);
    int saveClosePrice(std::string code, double price);
    int saveSpreadTableCode(std::uint32_t securityCode, const std::string& spreadTableCode);
    int loadOpenPrice();
    int loadPreClosingPrice();
    int loadSpreadTableCode();
    int loadIndexTable(const std::string& fileName);

    bool m_refreshing = false;
    std::uint32_t m_seqNum = 1;
    std::map<std::int32_t, std::shared_ptr<Tick>> m_tickTable;
    // m_tickTable flat, in ascending order of the upper bound, for lookups without a lock.
    std::vector<Tick> m_bands01;
    std::size_t m_lowestBand01 = 0; // the band with the smallest lower bound
    bool m_disjoint01 = true;       // no price lies in two bands
    std::unordered_map<std::string, std::int64_t> m_marketTurnover;
    std::unordered_map<std::uint32_t, std::shared_ptr<Security>> m_securities;
    std::unordered_map<std::string, std::shared_ptr<Index>> m_indexDefs;
    std::unordered_map<std::string, std::shared_ptr<IndexData>> m_indexData;
    std::unordered_map<std::uint32_t, std::unique_ptr<OrderBook>> m_orderBooks;
    std::unordered_map<std::string, InstrumentStatus> m_heldStatus;
    std::unordered_map<std::uint32_t, std::int32_t> m_nominalPrices; // by security code
    std::unordered_map<std::uint32_t, TickEntry> m_ticks;             // by security code
    std::map<std::string, std::shared_ptr<L2Index>> m_indices;
    std::map<std::string, double> m_openPrices;
    std::map<std::string, double> m_preClosePrices;
    std::map<std::string, double> m_closePrices;
    std::map<std::uint32_t, std::string> m_spreadTableCodes;
    std::unordered_map<std::string, std::shared_ptr<IndexInfo>> m_indexTable;

    std::mutex m_seqMutex;
    std::mutex m_tickMutex;
    std::mutex m_indexDataMutex;
    std::mutex m_indexMutex;
    std::mutex m_securityMutex;
    std::mutex m_heldMutex;
    std::mutex m_openMutex;
    std::mutex m_preCloseMutex;
    std::mutex m_nominalMutex;
    std::mutex m_spreadCodeMutex;
    std::mutex m_tickTableMutex;
    std::mutex m_closeMutex;
    std::mutex m_indexDefMutex;

    boost::signals2::signal<void(L2Index*)>* m_outL2Index = &sigL2Index;
    boost::signals2::signal<void(L2Tick*)>* m_outL2Tick = &sigL2Tick;
    boost::signals2::signal<void(L2Order*)>* m_outL2Order = &sigL2Order;
    boost::signals2::signal<void(L2Trade*)>* m_outL2Trade = &sigL2Trade;
    boost::signals2::signal<void(InstrumentStatus*)>* m_outInstrumentStatus = &sigInstrumentStatus;

    static std::atomic<std::uint64_t> s_messageCount;
};

} // namespace MDParser
} // namespace Base
} // namespace QV
