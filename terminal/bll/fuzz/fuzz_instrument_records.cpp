// The market data centre's step from a decoded instrument file to its models. The first byte
// picks the file kind (32, 33, 34, 36 or 37), the second the language (bit 0: English) and
// how many bytes each record has beyond its 893 (bits 1 to 3); the rest are the records, the
// last one filled with zeros. The records go in as at login (models built aside, then taken
// whole) and then once more as a refresh of the same file, so the new and the known instrument
// paths both run, over a calendar with exchange, rule and instrument lines. The Hong Kong file's
// related map must hold rows of the four categories only, each under a non-empty underlying.
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/datacenter/InstrumentFile.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SharedGlobals/LTranslater.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct StockDataCenterTestPeer {
    static void start(StockDataCenter& c, const char* calendar) { c.installCalendar(calendar); }
    static void run(StockDataCenter& c, const std::uint8_t* data, std::size_t size);
};

namespace {

// One day of every market, a rule line for Hong Kong warrants and a grey-market code.
const char* const kCalendar =
    "SSE,,,,20240528,20240528 09:30,20240528 11:30,1,20240528 13:00,20240528 15:00,1\r\n"
    "SZSE,,,,20240528,20240528 09:30,20240528 11:30,1,20240528 13:00,20240528 15:00,1\r\n"
    "HKEX,,,,20240528,20240528 09:30,20240528 12:00,1,20240528 13:00,20240528 16:00,1\r\n"
    "HKEX,WRNT,,,20240528,20240528 09:30,20240528 12:00,1,20240528 13:00,20240528 15:50,1\r\n"
    "HKEX,,08888,,20240528,20240528 16:15,20240528 18:30,1\r\n"
    "NASDAQ,,,,20240528,20240528 21:30,20240529 04:00,1\r\n"
    "NYSE,,,,20240528,20240528 21:30,20240529 04:00,1\r\n";

constexpr int kMaxRecords = 64;

} // namespace

void StockDataCenterTestPeer::run(StockDataCenter& c, const std::uint8_t* data, std::size_t size)
{
    static const int kinds[] = {32, 33, 34, 36, 37};
    if (size < 2) return;
    const int kind = kinds[data[0] % 5];
    LTranslater::lg = (data[1] & 1) ? LTranslater::English : LTranslater::Chinese;
    const int recordSize = InstrumentFile::kInstrumentRecordSize + ((data[1] >> 1) & 7);
    std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::size_t count = (body.size() + static_cast<std::size_t>(recordSize) - 1) / static_cast<std::size_t>(recordSize);
    if (count > static_cast<std::size_t>(kMaxRecords)) count = kMaxRecords;
    body.resize(count * static_cast<std::size_t>(recordSize), '\0');
    InstrumentFileHeader header;
    header.recordCount = static_cast<std::int32_t>(count);
    header.recordSize = recordSize;
    header.uncompressedSize = static_cast<std::int32_t>(body.size());

    std::map<Market::Quote::InstrumentKey, boost::shared_ptr<StockInformation>> aside;
    c.loadInstrumentRecords(kind, header, body, &aside);
    if (aside.size() > count) __builtin_trap();
    {
        std::unique_lock<std::shared_mutex> lock(c.m_instrumentLock);
        c.m_instruments.swap(aside);
    }
    c.loadInstrumentRecords(kind, header, body, nullptr);
    std::vector<Market::QuoteDef::QuoteInstrumentInfo> all;
    c.getAllInstrument(all);
    if (all.size() > count) __builtin_trap(); // a refresh of the same records adds nothing

    if (kind != 34) return; // only the Hong Kong file replaces the related map
    const RelatedMap related = c.getRelatedMap();
    int rows = 0;
    for (auto underlying = related.begin(); underlying != related.end(); ++underlying) {
        if (underlying.key().isEmpty()) __builtin_trap();
        for (auto category = underlying->begin(); category != underlying->end(); ++category) {
            if (category.key() < 1 || category.key() > 4) __builtin_trap();
            for (const RTdata& row : category.value()) {
                if (row.category() != category.key()) __builtin_trap();
                if (row.texts[4].size() > 128) __builtin_trap(); // within its field
                ++rows;
            }
        }
    }
    // Each record files at most once per load.
    if (rows > static_cast<int>(count)) __builtin_trap();
    QList<RTdata> out;
    bool notFound = false;
    for (auto underlying = related.begin(); underlying != related.end(); ++underlying) {
        StockSearchCache::getInstance()->getRelated(true, true, true, true, underlying.key(), out, notFound);
        if (notFound) __builtin_trap();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static StockDataCenter* centre = [] {
        StockDataCenter* c = StockDataCenter::getInstance();
        StockDataCenterTestPeer::start(*c, kCalendar);
        return c;
    }();
    StockDataCenterTestPeer::run(*centre, data, size);
    return 0;
}
