#include <QV/Base/MDParser/MDParser.h>

#include "FieldReader.h"
#include "OMDParser.h"
#include "VDEParser2.h"
#include <QV/Base/MDParser/SZBinaryBuffer.h>

#include <QV/Base/Common/LogMacros.h>

#include <cstring>

namespace QV {
namespace Base {
namespace MDParser {

using namespace QV::Base::Adapter;

namespace {
constexpr unsigned kRawHeader = 16;
}

MDParser::MDParser() : m_szBinaryBuffer(new SZBinaryBuffer)
{
    m_l2TickBlock.reserve(1161);
}

MDParser::~MDParser()
{
    // The VDE sub-parser joins its workers in its destructor, so no record is raised from
    // them once this returns.
    delete m_vdeParser;
    m_vdeParser = nullptr;
    delete m_omdParser;
    m_omdParser = nullptr;
    delete m_szBinaryBuffer;
    m_szBinaryBuffer = nullptr;
    m_quoteL1Codes.clear();
    m_insStatus.clear();
    m_szTicks.clear();
    m_shTicks.clear();
}

int MDParser::initVDE(const char* templateFile)
{
    if (!templateFile || m_vdeParser) return 0;
    m_vdeParser = new VDEParser2;
    if (m_vdeParser->init(templateFile) != 0) {
        QV_LOG_INFO("", "MDParser Init 初始化VDEParser失败");
        return -1;
    }
    // As for OMD: the sub-parser raises straight through this parser's signals. It raises
    // no L1Tick, L2Order or ForQuote.
    m_vdeParser->raiseThrough(sigL2Index, sigL2Tick, sigL2Trade);
    return 0;
}

int MDParser::initOMD(const char* spreadTable, const char* indexTableFile)
{
    if (!spreadTable || !indexTableFile || m_omdParser) return 0;
    std::string indexFile(indexTableFile);
    m_omdParser = new OMDParser(indexFile);
    std::string spread(spreadTable);
    m_omdParser->init(spread);
    // The sub-parser raises straight through this parser's signals: a forwarding slot
    // would cost a second signal call per record. It raises no L1Tick or ForQuote.
    m_omdParser->raiseThrough(sigL2Index, sigL2Tick, sigL2Order, sigL2Trade, sigInstrumentStatus);
    return 0;
}

void MDParser::initQuoteL1(std::vector<std::string>& codes)
{
    m_quoteL1Codes = codes;
}

bool MDParser::setSzBinaryTickLevel(int level)
{
    if (level != 1 && level != 2) return false;
    m_szBinaryTickLevel = level;
    return true;
}

void MDParser::parsePackage(const void* block, unsigned int length)
{
    // A block shorter than its own header carries nothing to decode.
    if (!block || length < kRawHeader) return;
    const char* bytes = static_cast<const char*>(block);
    std::int32_t type;
    std::memcpy(&type, bytes, sizeof type);
    const char* payload = bytes + kRawHeader;
    const unsigned int payloadLength = length - kRawHeader;
    switch (type) {
    case static_cast<std::int32_t>(MsgType::L1Tick):
        if (length >= sizeof(L1Tick)) transL1Tick(static_cast<L1Tick*>(const_cast<void*>(block)));
        break;
    case static_cast<std::int32_t>(MsgType::RawMKTDT00):
        handleRawMKTDT00(payload, payloadLength);
        break;
    case static_cast<std::int32_t>(MsgType::RawVDESH):
        if (m_vdeParser) m_vdeParser->onPackage(bytes, length);
        break;
    case static_cast<std::int32_t>(MsgType::RawVDESZ):
        break;
    case static_cast<std::int32_t>(MsgType::RawMKTDT03):
        handleRawMKTDT03(payload, payloadLength);
        break;
    case static_cast<std::int32_t>(MsgType::RawSJSHQ):
        handleRawSJSHQ(payload, payloadLength);
        break;
    case static_cast<std::int32_t>(MsgType::RawSZBinary):
        handleRawSZBinary(payload, payloadLength);
        break;
    case static_cast<std::int32_t>(MsgType::RawSHDBF):
        handleRawSHDBF(payload, payloadLength);
        break;
    case static_cast<std::int32_t>(MsgType::RawOMD):
        if (m_omdParser) m_omdParser->parsePackage(bytes, length);
        break;
    default:
        QV_LOG_INFO("", "未知的消息ID:%d", type);
        break;
    }
}

void MDParser::transL1Tick(L1Tick* tick) { sigL1Tick(tick); }
void MDParser::transForQuote(ForQuote* quote) { sigForQuote(quote); }
void MDParser::transL2Index(L2Index* index) { sigL2Index(index); }
void MDParser::transL2Order(L2Order* order) { sigL2Order(order); }
void MDParser::transL2Trade(L2Trade* trade) { sigL2Trade(trade); }
void MDParser::transL2Tick(L2Tick* tick) { sigL2Tick(tick); }
void MDParser::transInstrumentStatus(InstrumentStatus* status) { sigInstrumentStatus(status); }

MDParser::L1Tick& MDParser::tickEntry(TickMap& map, const std::string& code)
{
    auto it = map.find(code);
    if (it != map.end()) return it->second;
    L1Tick fresh;
    field::blank(fresh, MsgType::L1Tick);
    return map.emplace(code, fresh).first->second;
}

std::shared_ptr<InstrumentStatus> MDParser::convertToInstrumentStatus(const BaseMD& md)
{
    InstrumentKey key = md.m_instrumentKey;
    auto it = m_insStatus.find(key);
    if (it == m_insStatus.end()) {
        auto status = std::make_shared<InstrumentStatus>();
        field::blank(*status, MsgType::InstrumentStatus);
        it = m_insStatus.emplace(key, status).first;
    }
    stampStatus(*it->second, md);
    return it->second;
}

void MDParser::stampStatus(InstrumentStatus& s, const BaseMD& md)
{
    s.m_instrumentKey = md.m_instrumentKey;
    s.m_tradingDay = md.m_tradingDay;
    s.m_updateTime = md.m_updateTime;
    s.m_adapterDate = md.m_adapterDate;
    s.m_adapterTime = md.m_adapterTime;
}

MDParser::LineEntry& MDParser::lineEntry(std::size_t n, const char* code)
{
    if (n >= m_mktdt00Lines.size()) m_mktdt00Lines.resize(n + 1);
    LineEntry& e = m_mktdt00Lines[n];
    if (!e.tick || std::memcmp(e.code, code, sizeof e.code) != 0) {
        std::memcpy(e.code, code, sizeof e.code);
        m_code.assign(code, sizeof e.code);
        e.tick = &tickEntry(m_shTicks, m_code);
        e.status = nullptr;
    }
    return e;
}

int MDParser::applyStatus(const BaseMD& md, int status)
{
    std::shared_ptr<InstrumentStatus> cached = convertToInstrumentStatus(md);
    return applyStatus(*cached, md, status);
}

// `cached` is the entry of md's instrument, already stamped with md.
int MDParser::applyStatus(InstrumentStatus& cached, const BaseMD&, int status)
{
    if (status > 0 && static_cast<int>(cached.m_status) != status) {
        cached.m_status = static_cast<TradingStatus>(status);
        sigInstrumentStatus(&cached);
    }
    return 0;
}

int MDParser::shPhaseStatus(const char* phase)
{
    if (phase[0] == 'T') return static_cast<int>(TradingStatus::Continuous);
    if (phase[0] == 'P') return static_cast<int>(TradingStatus::Suspension);
    return 0;
}

int MDParser::convertToSHInsStatus(const L1Tick& tick, const char* phase)
{
    return applyStatus(tick, shPhaseStatus(phase));
}

int MDParser::convertToSZInsStatus(const BaseMD& md, const char* phase)
{
    int status = 0;
    if (phase[0] != '\0' && phase[1] == '1') status = static_cast<int>(TradingStatus::Suspension);
    else if (phase[0] == 'T') status = static_cast<int>(TradingStatus::Continuous);
    else if (phase[0] == 'H') status = static_cast<int>(TradingStatus::Suspension);
    else if (phase[0] == 'V') status = static_cast<int>(TradingStatus::Fuse);
    return applyStatus(md, status);
}

} // namespace MDParser
} // namespace Base
} // namespace QV
