#pragma once

#include <QV/Base/MDParser/Export.h>

#include <QV/Base/Adapter/MDRecords.h>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace MDParser {

class OMDParser;
class VDEParser2;
class SZBinaryBuffer;

// Turns raw exchange blocks (RawMD, 16-byte header then the exchange's bytes) into the
// adapter's market-data records and raises them through the seven signals:
//   2000 Shanghai MKTDT00 text, 2003 MKTDT03 text, 2007 SHOW2003 DBF, 2004 SJSHQ DBF and
//   2006 the Shenzhen binary stream are decoded here, on the calling thread;
//   2001 Shanghai level-2 FAST packets go to the VDE sub-parser (initVDE), which decodes on
//   two threads of its own and raises from them;
//   2008 HKEX OMD-C messages go to the OMD sub-parser (initOMD), on the calling thread;
//   1001 is a finished L1Tick, raised as it is.
//
// Raised records live only for the slot call (several point into the parser's caches):
// slots copy what they keep and must not call back into the parser.
//
// Threads: connect slots and call the init functions before the first block; then feed
// blocks from one thread at a time. Destruction stops and joins the VDE workers first.
class QV_MDPARSER_API MDParser {
public:
    using L1Tick = QV::Base::Adapter::L1Tick;
    using L2Tick = QV::Base::Adapter::L2Tick;
    using L2Index = QV::Base::Adapter::L2Index;
    using L2Order = QV::Base::Adapter::L2Order;
    using L2Trade = QV::Base::Adapter::L2Trade;
    using ForQuote = QV::Base::Adapter::ForQuote;
    using InstrumentStatus = QV::Base::Adapter::InstrumentStatus;
    using BaseMD = QV::Base::Adapter::BaseMD;
    using InstrumentKey = QV::Base::Adapter::InstrumentKey;

    MDParser();
    ~MDParser();
    MDParser(const MDParser&) = delete;
    MDParser& operator=(const MDParser&) = delete;

    boost::signals2::signal<void(L1Tick*)> sigL1Tick;
    boost::signals2::signal<void(ForQuote*)> sigForQuote;
    boost::signals2::signal<void(L2Index*)> sigL2Index;
    boost::signals2::signal<void(L2Tick*)> sigL2Tick;
    boost::signals2::signal<void(L2Order*)> sigL2Order;
    boost::signals2::signal<void(L2Trade*)> sigL2Trade;
    boost::signals2::signal<void(InstrumentStatus*)> sigInstrumentStatus;

    // Switches on the level-2 FAST sub-parser with the exchange's template file. Null: 0,
    // nothing done. -1 when the file cannot be read or loaded (its packets are then
    // dropped); 0 otherwise. A second call keeps the first sub-parser and returns 0.
    int initVDE(const char* templateFile);
    // Switches on the OMD sub-parser: the spread-table text ("0.01-0.25,0.001;...") and the
    // index-name table file. Null in either: 0, nothing done. A second call keeps the first.
    int initOMD(const char* spreadTable, const char* indexTableFile);
    // Index codes that are still published once the Shanghai text files pass the close.
    void initQuoteL1(std::vector<std::string>& codes);
    // 1: Shenzhen binary snapshots become L1Tick; 2: L2Tick and L2Index. Other values: false.
    bool setSzBinaryTickLevel(int level);
    int szBinaryTickLevel() const { return m_szBinaryTickLevel; }

    // One block, `length` = its m_length (header included). The parser keeps no reference
    // to it after the call, except that a type-1001 record is handed to the slots itself.
    void parsePackage(const void* block, unsigned int length);

private:
    using TickMap = std::map<std::string, L1Tick>;

    void transL1Tick(L1Tick* tick);
    void transForQuote(ForQuote* quote);
    void transL2Index(L2Index* index);
    void transL2Order(L2Order* order);
    void transL2Trade(L2Trade* trade);
    void transL2Tick(L2Tick* tick);
    void transInstrumentStatus(InstrumentStatus* status);

    // Shanghai text files.
    void handleRawMKTDT00(const char* data, unsigned int length);
    void handleRawMKTDT03(const char* data, unsigned int length);
    // DBF tables.
    void handleRawSHDBF(const char* data, unsigned int length);
    void handleRawSJSHQ(const char* data, unsigned int length);
    // Shenzhen binary stream.
    void handleRawSZBinary(const char* data, unsigned int length);
    void parseBinaryMsg(const char* message, unsigned int length);
    void parseBinaryMsgTo300111(const char* message, unsigned int length);
    void parseBinaryMsgTo309011(const char* message, unsigned int length);
    void parseBinaryMsgTo300192(const char* message, unsigned int length);
    void parseBinaryMsgTo_300191_300591_300791(const char* message, unsigned int length);

    L1Tick& tickEntry(TickMap& map, const std::string& code);
    // The entries of the code at line `n` of a Shanghai text file, looked up only when the
    // line holds another code than in the previous file.
    struct LineEntry {
        char code[6];
        L1Tick* tick = nullptr;
        InstrumentStatus* status = nullptr;
    };
    LineEntry& lineEntry(std::size_t n, const char* code);

    // Converters of text lines and DBF records: 0 publish, -1 not.
    static int convertIndexRecord(const char* line, L1Tick& tick, bool auction);
    static int convertStockRecord(const char* line, L1Tick& tick, bool auction, bool fund);
    static int convertOptionRecord(const char* line, L1Tick& tick);
    static int convertShow2003(const char* record, L1Tick& tick, bool auction);
    static int convertSjshqStruct(const char* record, L1Tick& tick, bool auction);

    // Trading-phase rules; raise an InstrumentStatus when the instrument's status changes.
    int convertToSHInsStatus(const L1Tick& tick, const char* phase);
    static int shPhaseStatus(const char* phase);
    int convertToSZInsStatus(const BaseMD& md, const char* phase);
    int applyStatus(const BaseMD& md, int status);
    int applyStatus(InstrumentStatus& cached, const BaseMD& md, int status);
    static void stampStatus(InstrumentStatus& status, const BaseMD& md);
    std::shared_ptr<InstrumentStatus> convertToInstrumentStatus(const BaseMD& md);

    OMDParser* m_omdParser = nullptr;
    VDEParser2* m_vdeParser = nullptr;
    SZBinaryBuffer* m_szBinaryBuffer = nullptr;
    int m_szBinaryTickLevel = 1;
    TickMap m_shTicks;
    TickMap m_szTicks;
    std::map<InstrumentKey, std::shared_ptr<InstrumentStatus>> m_insStatus;
    std::vector<std::string> m_quoteL1Codes;
    std::string m_code;              // reused for the map look-ups of one file
    std::vector<LineEntry> m_mktdt00Lines; // by line; map entries are never erased while the parser lives
    std::vector<char> m_l2TickBlock; // level-2 Shenzhen snapshot with its order queues
    std::vector<std::int32_t> m_bidQueue;
    std::vector<std::int32_t> m_askQueue;
};

} // namespace MDParser
} // namespace Base
} // namespace QV
