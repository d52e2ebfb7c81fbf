#include "OMDParser.h"

#include "FieldReader.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/Utils.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace QV {
namespace Base {
namespace MDParser {

using namespace QV::Base::Adapter;
using QV::Base::Common::Utils;
namespace f = field;

std::atomic<std::uint64_t> OMDParser::s_messageCount{0};

namespace {

constexpr std::size_t kRawHeader = 16;
constexpr std::size_t kMessageHead = 17; // channel, sequence, spare, line flag, send time
constexpr std::int64_t kNullIndexValue = std::numeric_limits<std::int64_t>::min();

// Least size of each message type: the fixed offsets its handler reads.
std::size_t leastSize(std::uint16_t type)
{
    switch (type) {
    case 11: return 464;
    case 20: return 32;
    case 21: return 9;
    case 40: return 12;
    case 52: return 35;
    case 53: return 12;
    case 60: return 36;
    case 61: return 20;
    case 62: return 12;
    case 70: return 20;
    case 71: return 104;
    default: return 4;
    }
}

struct CodeText {
    char text[16];
    explicit CodeText(std::uint32_t code) { codeText(code, text); }
};

void copyText(char* target, std::size_t targetSize, const char* source, std::size_t width)
{
    std::size_t n = std::min(width, targetSize - 1);
    std::memcpy(target, source, n);
    target[n] = '\0';
}

std::string trimmed(const char* p, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && p[n] != '\0') ++n;
    std::string s(p, n);
    return Utils::trim(s);
}

void stamp(BaseMD& md, const std::string& code, const OMDParser::SendTime& t)
{
    md.m_instrumentKey.m_exchangeID = Exchange::HKEX;
    f::copyCode(md.m_instrumentKey.m_instrumentID, code.c_str(), code.size());
    md.m_tradingDay = t.day;
    md.m_updateTime = t.time;
    md.m_adapterDate = t.adapterDate;
    md.m_adapterTime = t.adapterTime;
}

const char* bsFlag(std::int16_t tradeType)
{
    switch (tradeType) {
    case 0: return " ";
    case 4: return "P";
    case 22: return "M";
    case 100: return "Y";
    case 101: return "X";
    case 102: return "D";
    case 103: return "U";
    default: return "0";
    }
}

} // namespace

void codeText(std::uint32_t code, char* out)
{
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + code % 10);
        code /= 10;
    } while (code);
    int i = 0;
    for (int pad = 5 - n; pad > 0; --pad) out[i++] = '0';
    while (n) out[i++] = digits[--n];
    out[i] = '\0';
}

OMDParser::~OMDParser() = default;

void OMDParser::raiseThrough(boost::signals2::signal<void(L2Index*)>& l2Index, boost::signals2::signal<void(L2Tick*)>& l2Tick,
                             boost::signals2::signal<void(L2Order*)>& l2Order, boost::signals2::signal<void(L2Trade*)>& l2Trade,
                             boost::signals2::signal<void(InstrumentStatus*)>& instrumentStatus)
{
    m_outL2Index = &l2Index;
    m_outL2Tick = &l2Tick;
    m_outL2Order = &l2Order;
    m_outL2Trade = &l2Trade;
    m_outInstrumentStatus = &instrumentStatus;
}

int OMDParser::parsePackage(const char* block, unsigned int length)
{
    if (!block || length < kRawHeader + kMessageHead + 4) {
        QV_LOG_INFO("", "OMDParser::parsePackage block of %u bytes dropped", length);
        return 0;
    }
    const char* message = block + kRawHeader;
    const std::size_t available = length - kRawHeader - kMessageHead;
    const std::uint16_t channel = f::le<std::uint16_t>(message);
    const std::uint32_t seqNum = f::le<std::uint32_t>(message + 2);
    if (channel == 10 && seqNum != 0) checkSeqNum(message);
    processMsg(message, available);
    return 0;
}

int OMDParser::checkSeqNum(const char* message)
{
    const std::uint32_t seqNum = f::le<std::uint32_t>(message + 2);
    const std::uint8_t lineFlag = static_cast<std::uint8_t>(message[8]);
    std::lock_guard<std::mutex> lock(m_seqMutex);
    if (lineFlag != 0) {
        if (m_refreshing) m_seqNum = seqNum;
        if (m_seqNum != seqNum) QV_LOG_INFO("", "channel 10 have seqNum gap,m_seqNum:%d,realSeqNum:%d", m_seqNum, seqNum);
        m_refreshing = false;
        m_seqNum = seqNum + 1;
    } else {
        if (!m_refreshing) {
            QV_LOG_INFO("", "clearOrderBookMap");
            std::lock_guard<std::mutex> books(m_tickMutex);
            clearOrderBookMap();
        }
        m_refreshing = true;
    }
    return 0;
}

int OMDParser::processMsg(const char* message, std::size_t available)
{
    const std::uint64_t sendTime = f::le<std::uint64_t>(message + 9);
    SendTime t;
    thread_local f::SecondCache sendCache;
    t.stamp = f::beijingStamp(static_cast<std::int64_t>(sendTime / 1000), sendCache);
    t.day = static_cast<std::int32_t>(t.stamp / 1000000000LL);
    t.time = static_cast<std::int32_t>(t.stamp % 1000000000LL);
    const f::BeijingNow now = f::beijingNow();
    t.adapterDate = now.date;
    t.adapterTime = now.hhmmssmmm;
    if (++s_messageCount % 5000 == 0)
        QV_LOG_INFO("", "nowTime:%s,sendTime:%lld", QV::Base::Common::UTC().toBeiJing1().c_str(),
                    static_cast<long long>(t.stamp));

    const char* msg = message + kMessageHead;
    const std::uint16_t size = f::le<std::uint16_t>(msg);
    const std::uint16_t type = f::le<std::uint16_t>(msg + 2);
    // The message must fit the block and hold every field its handler reads; the counts
    // inside it are read only once the message is known to lie in the block.
    std::size_t need = leastSize(type);
    if (size <= available && size >= need) {
        if (type == 11) need = 464 + 8u * f::le<std::uint16_t>(msg + 462);
        if (type == 53) need = 12 + 24u * static_cast<std::uint8_t>(msg[11]);
    }
    if (size > available || size < need) {
        QV_LOG_INFO("", "OMD message type %u size %u does not fit (block %zu, needs %zu)", type, size, available, need);
        return 0;
    }
    switch (type) {
    case 11: return processSecurityDefinition(msg);
    case 20: return processTradingSessionStatus(msg, t);
    case 21: return processSecurityStatus(msg, t);
    case 40: return processNominalPrice(msg);
    case 52: return processTradeTicker(msg, t);
    case 53: return processAggregateOrderBook(msg, t);
    case 60: return processStatistics(msg, t);
    case 61: return processMarketTurnover(msg, t);
    case 62: return processClosingPrice(msg, t);
    case 70: return processIndexDefinition(msg);
    case 71: return processIndexData(msg, t);
    case 1008: return processTradingDayChange();
    default: return 0; // 10, 13, 14, 54 and the rest carry nothing these records need
    }
}

OMDParser::TickEntry& OMDParser::getL2Tick(std::uint32_t securityCode, const SendTime& t)
{
    auto it = m_ticks.find(securityCode);
    if (it == m_ticks.end()) {
        it = m_ticks.emplace(std::piecewise_construct, std::forward_as_tuple(securityCode), std::forward_as_tuple()).first;
        L2Tick& tick = it->second.tick;
        f::blank(tick, MsgType::L2Tick);
        CodeText code(securityCode);
        tick.m_instrumentKey.m_exchangeID = Exchange::HKEX;
        f::copyCode(tick.m_instrumentKey.m_instrumentID, code.text, sizeof code.text);
    }
    TickEntry& entry = it->second;
    L2Tick& tick = entry.tick;
    tick.m_tradingDay = t.day;
    tick.m_updateTime = t.time;
    tick.m_adapterDate = t.adapterDate;
    tick.m_adapterTime = t.adapterTime;
    double preClose = tick.m_preClosePrice;
    if (Utils::equals(preClose, 0.0)) {
        std::lock_guard<std::mutex> lock(m_preCloseMutex);
        auto p = m_preClosePrices.find(tick.m_instrumentKey.m_instrumentID);
        if (p != m_preClosePrices.end()) tick.m_preClosePrice = p->second;
    }
    // The nominal price stands in for the close only until the official close arrives.
    if (!entry.officialClose) {
        std::lock_guard<std::mutex> lock(m_nominalMutex);
        auto n = m_nominalPrices.find(securityCode);
        if (n != m_nominalPrices.end()) tick.m_closePrice = n->second / 1000.0;
    }
    return entry;
}

int OMDParser::processSecurityDefinition(const char* msg)
{
    auto s = std::make_shared<Security>();
    s->m_securityCode = f::le<std::uint32_t>(msg + 4);
    copyText(s->m_marketCode, sizeof s->m_marketCode, msg + 8, 4);
    copyText(s->m_isinCode, sizeof s->m_isinCode, msg + 12, 12);
    copyText(s->m_instrumentType, sizeof s->m_instrumentType, msg + 24, 4);
    copyText(s->m_spreadTableCode, sizeof s->m_spreadTableCode, msg + 30, 2);
    copyText(s->m_securityShortName, sizeof s->m_securityShortName, msg + 32, 40);
    copyText(s->m_currencyCode, sizeof s->m_currencyCode, msg + 72, 3);
    s->m_lotSize = f::le<std::uint32_t>(msg + 195);
    s->m_previousClosingPrice = f::le<std::int32_t>(msg + 203);
    const std::uint32_t securityCode = s->m_securityCode;
    const std::string spreadCode = s->m_spreadTableCode;
    const double preClose = s->m_previousClosingPrice / 1000.0;
    {
        std::lock_guard<std::mutex> lock(m_securityMutex);
        m_securities[securityCode] = s;
    }
    {
        std::lock_guard<std::mutex> lock(m_preCloseMutex);
        CodeText code(securityCode);
        if (!m_preClosePrices.count(code.text)) savePreClosingPrice(code.text, preClose);
    }
    {
        std::lock_guard<std::mutex> lock(m_spreadCodeMutex);
        if (!m_spreadTableCodes.count(securityCode)) {
            saveSpreadTableCode(securityCode, spreadCode);
            m_spreadTableCodes[securityCode] = spreadCode;
        }
    }
    return 0;
}

int OMDParser::processTradingSessionStatus(const char* msg, const SendTime& t)
{
    const std::string market = trimmed(msg + 4, 4);
    if (static_cast<std::uint8_t>(msg[9]) != 1 || market != "MAIN") return 0;
    std::vector<InstrumentStatus> held;
    {
        std::lock_guard<std::mutex> lock(m_heldMutex);
        for (auto& entry : m_heldStatus) held.push_back(entry.second);
    }
    for (InstrumentStatus& s : held) (*m_outInstrumentStatus)(&s);

    std::lock_guard<std::mutex> lock(m_tickMutex);
    std::vector<std::uint32_t> codes;
    {
        std::lock_guard<std::mutex> securities(m_securityMutex);
        codes.reserve(m_securities.size());
        for (auto& entry : m_securities) codes.push_back(entry.first);
    }
    for (std::uint32_t code : codes) (*m_outL2Tick)(&getL2Tick(code, t).tick);
    return 0;
}

int OMDParser::processSecurityStatus(const char* msg, const SendTime& t)
{
    const std::uint32_t securityCode = f::le<std::uint32_t>(msg + 4);
    const std::uint8_t status = static_cast<std::uint8_t>(msg[8]);
    CodeText code(securityCode);
    InstrumentStatus record;
    f::blank(record, MsgType::InstrumentStatus);
    stamp(record, code.text, t);
    record.m_status = status == 2 ? TradingStatus::Suspension : status == 3 ? TradingStatus::Continuous : TradingStatus::NA;
    if (t.clock() >= 90000) {
        (*m_outInstrumentStatus)(&record);
    } else {
        std::lock_guard<std::mutex> lock(m_heldMutex);
        m_heldStatus[code.text] = record;
    }
    std::lock_guard<std::mutex> lock(m_tickMutex);
    getL2Tick(securityCode, t).tick.m_tradingPhase = static_cast<char>(status);
    return 0;
}

int OMDParser::processNominalPrice(const char* msg)
{
    const std::uint32_t securityCode = f::le<std::uint32_t>(msg + 4);
    const std::int32_t price = f::le<std::int32_t>(msg + 8);
    std::lock_guard<std::mutex> lock(m_nominalMutex);
    m_nominalPrices[securityCode] = price;
    return 0;
}

int OMDParser::processTradeTicker(const char* msg, const SendTime& t)
{
    const std::uint32_t securityCode = f::le<std::uint32_t>(msg + 4);
    const std::uint32_t tickerId = f::le<std::uint32_t>(msg + 8);
    const std::int32_t price = f::le<std::int32_t>(msg + 12);
    const std::uint64_t quantity = f::le<std::uint64_t>(msg + 16);
    const std::int16_t tradeType = f::le<std::int16_t>(msg + 32);
    CodeText code(securityCode);

    L2Trade trade;
    f::blank(trade, MsgType::L2Trade);
    stamp(trade, code.text, t);
    trade.m_tradeIndex = static_cast<std::int32_t>(tickerId);
    trade.m_tradePrice = price / 1000.0;
    if (quantity > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        QV_LOG_WARN("", "processTradeTicker %s quantity %llu saturated", code.text, static_cast<unsigned long long>(quantity));
        trade.m_tradeVolume = std::numeric_limits<std::int64_t>::max();
    } else {
        trade.m_tradeVolume = static_cast<std::int64_t>(quantity);
    }
    trade.m_functionCode[0] = msg[34];
    trade.m_tradeBSFlag[0] = bsFlag(tradeType)[0];
    (*m_outL2Trade)(&trade);

    std::lock_guard<std::mutex> lock(m_tickMutex);
    TickEntry& entry = getL2Tick(securityCode, t);
    // Once the day's open price is known it stays: the trades after it need no look-up.
    if (entry.openKnown) return 0;
    std::lock_guard<std::mutex> open(m_openMutex);
    if (m_openPrices.count(code.text)) {
        entry.openKnown = true;
        return 0;
    }
    const std::int32_t clock = t.clock();
    const bool opening = tradeType == 103 || (tradeType == 0 && (clock < 90000 || clock >= 93000));
    if (opening) {
        entry.tick.m_openPrice = price / 1000.0;
        saveOpenPrice(code.text, price / 1000.0);
        entry.openKnown = true;
    }
    return 0;
}

int OMDParser::processStatistics(const char* msg, const SendTime& t)
{
    const std::uint32_t securityCode = f::le<std::uint32_t>(msg + 4);
    CodeText code(securityCode);
    std::lock_guard<std::mutex> lock(m_tickMutex);
    TickEntry& entry = getL2Tick(securityCode, t);
    L2Tick* tick = &entry.tick;
    tick->m_highestPrice = f::le<std::int32_t>(msg + 24) / 1000.0;
    tick->m_lowestPrice = f::le<std::int32_t>(msg + 28) / 1000.0;
    tick->m_lastPrice = f::le<std::int32_t>(msg + 32) / 1000.0;
    tick->m_tradeVolume = f::saturate<std::int64_t>(static_cast<double>(f::le<std::uint64_t>(msg + 8)));
    tick->m_tradeMoney = static_cast<double>(f::le<std::int64_t>(msg + 16)) / 1000.0;
    double open = tick->m_openPrice;
    if (Utils::equals(open, 0.0)) {
        std::lock_guard<std::mutex> o(m_openMutex);
        auto it = m_openPrices.find(code.text);
        if (it != m_openPrices.end()) tick->m_openPrice = it->second;
        else if (entry.openMissingDay != t.day) {
            // Once per instrument and day: a day without an open price would log every message.
            entry.openMissingDay = t.day;
            QV_LOG_WARN("", "processStatistics InstrumentID:%s no openPrice.", code.text);
        }
    }
    (*m_outL2Tick)(tick);
    return 0;
}

int OMDParser::processClosingPrice(const char* msg, const SendTime& t)
{
    const std::uint32_t securityCode = f::le<std::uint32_t>(msg + 4);
    const std::int32_t price = f::le<std::int32_t>(msg + 8);
    CodeText code(securityCode);
    std::lock_guard<std::mutex> lock(m_tickMutex);
    TickEntry& entry = getL2Tick(securityCode, t);
    entry.tick.m_closePrice = price / 1000.0;
    entry.officialClose = true;
    (*m_outL2Tick)(&entry.tick);
    QV_LOG_INFO("", "processClosingPrice:code:%s,price:%f", code.text, price / 1000.0);
    return 0;
}

int OMDParser::processTradingDayChange()
{
    QV_LOG_INFO("", "processTradingDayChange");
    // Every table of the day is emptied under its own lock, taken in the one lock order.
    std::lock_guard<std::mutex> tick(m_tickMutex);
    std::lock_guard<std::mutex> indexData(m_indexDataMutex);
    std::lock_guard<std::mutex> index(m_indexMutex);
    std::lock_guard<std::mutex> security(m_securityMutex);
    std::lock_guard<std::mutex> held(m_heldMutex);
    std::lock_guard<std::mutex> open(m_openMutex);
    std::lock_guard<std::mutex> preClose(m_preCloseMutex);
    std::lock_guard<std::mutex> indexDef(m_indexDefMutex);
    m_preClosePrices.clear();
    m_openPrices.clear();
    m_ticks.clear();
    m_indices.clear();
    clearOrderBookMap();
    m_marketTurnover.clear();
    m_securities.clear();
    m_indexDefs.clear();
    m_indexData.clear();
    m_heldStatus.clear();
    return 0;
}

std::shared_ptr<L2Index> OMDParser::getL2Index(const std::string& recordCode, const SendTime& t)
{
    auto it = m_indices.find(recordCode);
    if (it == m_indices.end()) {
        auto index = std::make_shared<L2Index>();
        f::blank(*index, MsgType::L2Index);
        it = m_indices.emplace(recordCode, index).first;
    }
    stamp(*it->second, recordCode, t);
    return it->second;
}

int OMDParser::processIndexDefinition(const char* msg)
{
    auto index = std::make_shared<Index>();
    copyText(index->m_indexCode, sizeof index->m_indexCode, msg + 4, 11);
    index->m_indexSource = msg[15];
    copyText(index->m_currencyCode, sizeof index->m_currencyCode, msg + 16, 3);
    index->m_reserved = msg[19];
    std::string recordCode = trimmed(msg + 4, 11);
    auto info = m_indexTable.find(recordCode);
    if (info != m_indexTable.end()) recordCode = info->second->m_recordCode;
    std::lock_guard<std::mutex> lock(m_indexDefMutex);
    m_indexDefs[recordCode] = index;
    return 0;
}

void OMDParser::fillL2Index(L2Index& index, const IndexData& d, const std::string& recordCode)
{
    index.m_lastPrice = d.m_indexValue / 10000.0;
    index.m_highestPrice = d.m_highValue / 10000.0;
    index.m_lowestPrice = d.m_lowValue / 10000.0;
    index.m_openPrice = d.m_openingValue / 10000.0;
    index.m_closePrice = d.m_closingValue / 10000.0;
    index.m_preClosePrice = d.m_previousSesClose / 10000.0;
    index.m_volume = d.m_indexVolume;
    // The HSI record's turnover is built from the markets' turnover messages.
    if (recordCode != "HSI") index.m_turnover = d.m_indexTurnover / 10000.0;
}

int OMDParser::processIndexData(const char* msg, const SendTime& t)
{
    const std::string feedCode(msg + 4, 11);
    std::string recordCode = trimmed(msg + 4, 11);
    auto info = m_indexTable.find(recordCode);
    if (info != m_indexTable.end()) recordCode = info->second->m_recordCode;
    const bool hIndex = !recordCode.empty() && recordCode[0] == 'H';
    const std::int32_t clock = t.clock();
    auto present = [](std::int64_t v) { return v != kNullIndexValue; };

    // One channel carries an index, but the running values are locked all the same.
    std::lock_guard<std::mutex> lock(m_indexDataMutex);
    std::shared_ptr<IndexData>& slot = m_indexData[feedCode];
    if (!slot) slot = std::make_shared<IndexData>();
    IndexData& d = *slot;
    copyText(d.m_indexCode, sizeof d.m_indexCode, msg + 4, 11);
    d.m_indexStatus = msg[15];
    d.m_indexTime = f::le<std::uint64_t>(msg + 16);

    const std::int64_t closing = f::le<std::int64_t>(msg + 80);
    if (present(closing) && closing != 0) {
        if (!hIndex) {
            d.m_closingValue = closing;
        } else if (clock > 155000) {
            QV_LOG_INFO("", "processIndexData %s,%lld", recordCode.c_str(), static_cast<long long>(closing));
            d.m_closingValue = closing;
        }
    }
    const std::int64_t opening = f::le<std::int64_t>(msg + 72);
    if (present(opening)) d.m_openingValue = opening;
    const std::int64_t value = f::le<std::int64_t>(msg + 24);
    if (present(value)) d.m_indexValue = value;
    if (hIndex && clock >= 90000 && clock <= 92999 && d.m_indexValue == 0) {
        d.m_indexValue = d.m_openingValue;
        d.m_highValue = d.m_openingValue;
        d.m_lowValue = d.m_openingValue;
    }
    const struct {
        int offset;
        std::int64_t IndexData::*field;
    } kRest[] = {{40, &IndexData::m_highValue}, {48, &IndexData::m_lowValue}, {64, &IndexData::m_indexTurnover},
                 {96, &IndexData::m_indexVolume}, {32, &IndexData::m_netChgPrevDay}};
    for (const auto& r : kRest) {
        std::int64_t v = f::le<std::int64_t>(msg + r.offset);
        if (present(v)) d.*(r.field) = v;
    }

    {
        std::lock_guard<std::mutex> o(m_openMutex);
        auto it = m_openPrices.find(recordCode);
        if (it != m_openPrices.end()) d.m_openingValue = f::saturate<std::int64_t>(it->second * 10000);
        else if (present(opening) && opening != 0) saveOpenPrice(recordCode, opening / 10000.0);
    }
    {
        std::lock_guard<std::mutex> p(m_preCloseMutex);
        const std::int64_t previous = f::le<std::int64_t>(msg + 88);
        auto it = m_preClosePrices.find(recordCode);
        if (it != m_preClosePrices.end()) {
            d.m_previousSesClose = f::saturate<std::int64_t>(it->second * 10000);
        } else if (present(previous) && previous != 0) {
            d.m_previousSesClose = previous;
            savePreClosingPrice(recordCode, previous / 10000.0);
        }
    }
    {
        std::lock_guard<std::mutex> c(m_closeMutex);
        if (d.m_closingValue != 0 && !m_closePrices.count(recordCode)) saveClosePrice(recordCode, d.m_closingValue / 10000.0);
        if ((recordCode == "HKL" || recordCode == "GEM") && d.m_indexStatus == 'R')
            saveClosePrice(recordCode, d.m_indexValue / 10000.0);
    }

    std::lock_guard<std::mutex> indices(m_indexMutex);
    std::shared_ptr<L2Index> index = getL2Index(recordCode, t);
    fillL2Index(*index, d, recordCode);
    if (hIndex) {
        double last = index->m_lastPrice, low = index->m_lowestPrice, high = index->m_highestPrice;
        if (!Utils::greaterOrEqual(last, low) || !Utils::lessOrEqual(last, high)) return 0;
    }
    (*m_outL2Index)(index.get());
    return 0;
}

int OMDParser::processMarketTurnover(const char* msg, const SendTime& t)
{
    const std::string market = trimmed(msg + 4, 4);
    const std::string currency = trimmed(msg + 8, 3);
    const std::int64_t turnover = f::le<std::int64_t>(msg + 12);
    if (market == "NASD" || market == "ETS" || currency != "HKD") return 0;
    std::lock_guard<std::mutex> lock(m_indexMutex);
    std::shared_ptr<L2Index> hsi = getL2Index("HSI", t);
    auto it = m_marketTurnover.find(market);
    if (it == m_marketTurnover.end()) {
        m_marketTurnover.emplace(market, turnover);
        hsi->m_turnover = hsi->m_turnover + turnover / 1000.0;
    } else if (turnover > it->second) {
        hsi->m_turnover = hsi->m_turnover + (static_cast<double>(turnover) - static_cast<double>(it->second)) / 1000.0;
        it->second = turnover;
    }
    return 0;
}

} // namespace MDParser
} // namespace Base
} // namespace QV
