#include <SarvikBLL/communication/request_handler.h>

#include "QuoteText.h"

#include "TickResClass.pb.h"
#include "TickStockDetailPc.pb.h"

#include <QV/Base/Common/LogFew.h>
#include <QV/Base/Common/LogMacros.h>
#include <SarvikCore/ZLibCompressor.h>
#include <SharedGlobals/LTranslater.h>

#include <google/protobuf/io/coded_stream.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace NetApi {
namespace NetClient {

using namespace Market::QuoteDef;

namespace {

const char* const kLogger = "";

// Fixed texts take at most size - 1 characters and stay zero-terminated.
template <std::size_t N>
void copyText(char (&field)[N], const std::string& text)
{
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

template <typename Tick>
void setKey(Tick& record, const protobufapi::PCMarketInfo& market)
{
    record.key = instrumentKeyOf(market.exchange(), market.code());
}

bool isUsExchange(const std::string& exchange)
{
    auto equalsNoCase = [&](const char* word) {
        const std::size_t n = std::strlen(word);
        if (exchange.size() != n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::toupper(static_cast<unsigned char>(exchange[i])) != word[i]) return false;
        return true;
    };
    return equalsNoCase("NASDAQ") || equalsNoCase("NYSE");
}

// A message that does not parse is dropped and logged, never half-read. ParseFromString
// fails also where the parse stops early (a zero tag, a stray end-group tag), so what is
// accepted has consumed the whole content.
bool parseInner(google::protobuf::Message& message, const std::string& content)
{
    if (message.ParseFromString(content)) return true;
    QV_LOG_ERROR(kLogger, "request_handler: %s does not parse, message dropped", message.GetTypeName().c_str());
    return false;
}

int language()
{
    return static_cast<int>(LTranslater::lg);
}

// Lists travel deflated; a block that does not inflate ends the handler without a word.
bool inflateList(std::string& content, protobufapi::PCBasiLst& list)
{
    thread_local std::string plain;
    plain.clear();
    if (ZLibCompressor::DecompressBuf(content, plain) != 0) return false;
    return parseInner(list, plain);
}

} // namespace

request_handler::request_handler() = default;
request_handler::~request_handler() = default;

void request_handler::handle_request(const char* buffer, int size)
{
    if (!buffer || size <= 0 || size > kMaxRequestSize) return;
    google::protobuf::io::CodedInputStream input(reinterpret_cast<const std::uint8_t*>(buffer), size);
    std::uint32_t length = 0;
    if (!input.ReadVarint32(&length)) {
        QV_LOG_ERROR(kLogger, "ReadVarint32 Failed!");
        return;
    }
    // The prefix must announce exactly the bytes that follow it.
    if (static_cast<std::int64_t>(length) != size - input.CurrentPosition()) {
        QV_LOG_ERROR(kLogger, "ParseFromCodedStream Failed!size: %d", static_cast<int>(length));
        return;
    }
    // Reused on its pool thread: a parse clears it first and keeps its strings' room.
    thread_local protobufapi::ResMsgStock envelope;
    // The coded-stream parser takes a zero tag or a stray end-group tag for the end of the
    // message and reports success; the envelope is whole only when it ends with the frame.
    if (!envelope.ParseFromCodedStream(&input) || !input.ConsumedEntireMessage()) {
        QV_LOG_ERROR(kLogger, "ParseFromCodedStream Failed!size: %d", static_cast<int>(length));
        return;
    }
    const int type = textToInt32(envelope.infotype());
    std::string content = std::move(*envelope.mutable_content());
    request_parse(type, content);
}

bool request_handler::request_parse(int type, std::string& content)
{
    switch (type) {
    case 1: handle_HeartBeatAnswer(content); break;
    case 2: handle_AuthAnswer(content); break;
    case 3: handle_SubscribeAnswer(content); break;
    case 4: handle_Snapshot(content); break;
    case 5: handle_TimeShare(content); break;
    case 6: handle_Quote10(content); break;
    case 7: handle_Transaction(content); break;
    case 8: handle_KLine(content); break;
    case 9:
    case 11:
    case 12: break;
    case 10: handle_ServerOperation(content); break;
    case 13:
        // The positions' list comes with every price push, all day: a few lines a minute are kept.
        QV_LOG_INFO_FEW(kLogger, 2, "request_handler::request_parse handle_BasiInfoList %d", type);
        handle_BasiInfoList(content);
        break;
    case 14: handle_SnapshotList(content); break;
    case 20: handle_BasiInfoListSort(content); break;
    case 21: handle_CloseQuote(content); break;
    case 22: handle_ComponentList(content); break;
    case 23: handle_SimpleListOption(content); break;
    default: QV_LOG_INFO(kLogger, "unknown msgtype: %d from server", type); break;
    }
    return true;
}

void request_handler::handle_HeartBeatAnswer(std::string& content)
{
    protobufapi::TPReqRes answer;
    if (!parseInner(answer, content)) return;
    sigHeartBeatAnswer();
}

void request_handler::handle_AuthAnswer(std::string& content)
{
    protobufapi::TPReqRes answer;
    if (!parseInner(answer, content)) return;
    if (answer.resresult() == "0")
        sigAuthResult(0);
    else if (answer.resresult() == "1")
        sigAuthResult(-2);
}

void request_handler::handle_SubscribeAnswer(std::string& content)
{
    protobufapi::TPReqRes answer;
    if (!parseInner(answer, content)) return;
}

void request_handler::handle_ServerOperation(std::string& content)
{
    protobufapi::PCResOper command;
    if (!parseInner(command, content)) return;
    sigServerOperation(command.restype());
}

void request_handler::handle_CloseQuote(std::string& content)
{
    protobufapi::PCCloseStock message;
    if (!parseInner(message, content)) return;
    CloseQuote close;
    close.market = textToInt32(message.market());
    copyText(close.msg, message.timeinfo());
    QV_LOG_INFO(kLogger, "handle_CloseQuote exchange: %d, msg: %s", close.market, close.msg);
    sigCloseQuotation(close);
}

void request_handler::handle_TimeShare(std::string& content)
{
    thread_local protobufapi::PCTimerInfo message;
    if (!parseInner(message, content) || !message.has_marketinfo()) return;
    auto record = makeCounted<RespPCTimer, TimeLine>(1);
    setKey(*record, message.marketinfo());
    TimeLine& p = record->points()[0];
    splitStamp(message.timerdatatimestamp(), p.date, p.time);
    // Points of Hong Kong's closing auction are filed at 16:00:00.000.
    if (record->key.exchange == Market::Quote::HKEX && p.time >= 160000001 && p.time <= 161399999) p.time = 160000000;
    p.price = textToDouble(message.timerlastpx());
    p.avgPrice = textToDouble(message.timeravgpriceforchat());
    p.volume = textToInt64(message.timertotalvolumetrade());
    p.amount = textToInt64(message.timertotalvaluetrade());
    p.highPrice = p.lowPrice = p.price;
    p.highAvgPrice = p.lowAvgPrice = p.avgPrice;
    record->level = 2;
    record->count = 1;
    sigTimeShare(record.get());
}

void request_handler::handle_KLine(std::string& content)
{
    thread_local protobufapi::PCKlineInfo message;
    if (!parseInner(message, content) || !message.has_marketinfo()) return;
    auto record = makeCounted<RespPCKLine, KLine>(1);
    setKey(*record, message.marketinfo());
    KLine& b = record->bars()[0];
    b.date = textToInt32(message.klinedate());
    b.time = textToTimeOfDay(message.klinetime());
    b.open = textToDouble(message.klineopenpx());
    b.high = textToDouble(message.klinehighpx());
    b.low = textToDouble(message.klinelowpx());
    b.close = textToDouble(message.klineclosepx());
    b.volume = static_cast<double>(textToInt64(message.klinetotalvolumetrade()));
    b.amount = static_cast<double>(textToInt64(message.klinetotalvaluetrade()));
    const int exchange = record->key.exchange;
    record->level = exchange == Market::Quote::SSE || exchange == Market::Quote::SZSE ? 1 : 2;
    record->count = 1;
    sigKLine(record.get());
}

void request_handler::handle_Transaction(std::string& content)
{
    thread_local protobufapi::PCTrustInfoLst message;
    if (!parseInner(message, content) || !message.has_marketinfo()) return;
    const auto& market = message.marketinfo();
    const int n = message.trustlst_size();
    if (market.exchange() == "SESZ" || market.exchange() == "SESH") {
        auto record = makeCounted<RespTimerTransaction, TimeSharingTrade>(static_cast<std::size_t>(n));
        setKey(*record, market);
        for (int i = 0; i < n; ++i) {
            const auto& deal = message.trustlst(i);
            TimeSharingTrade& row = record->rows()[i];
            row.order = textToInt32(deal.order());
            row.date = textToInt32(deal.date());
            row.time = textToTimeOfDay(deal.time());
            row.price = textToDouble(deal.price());
            row.quantity = saturatingMultiply(textToInt64(deal.orderqty()), 100);
            const char tag = deal.tag().empty() ? '\0' : deal.tag()[0];
            row.direction = tag == 'B' ? 2 : tag == 'S' ? 1 : 0;
        }
        record->count = n;
        record->orderMark = n > 0 ? clampToInt32(std::int64_t{record->rows()[n - 1].order} - 1) : 0;
        sigTimerTransaction(record.get());
        return;
    }
    auto record = makeCounted<RespTransaction, Transaction>(static_cast<std::size_t>(n));
    setKey(*record, market);
    for (int i = 0; i < n; ++i) {
        const auto& deal = message.trustlst(i);
        Transaction& row = record->rows()[i];
        row.order = textToInt32(deal.order());
        row.date = textToInt32(deal.date());
        row.time = textToTimeOfDay(deal.time());
        row.price = textToDouble(deal.price());
        row.quantity = textToInt64(deal.orderqty());
        row.tag = deal.tag().empty() ? '\0' : deal.tag()[0];
        row.indexInSecond = 1;
    }
    record->count = n;
    record->orderMark = n > 0 ? clampToInt32(std::int64_t{record->rows()[n - 1].order} + 1) : 0;
    sigTransaction(record.get());
}

void request_handler::handle_Snapshot(std::string& content)
{
    thread_local protobufapi::PCBasiInfo m;
    if (!parseInner(m, content) || !m.has_marketinfo()) return;
    std::int32_t date = 0, time = 0;
    splitStamp(m.basidatatimestamp(), date, time);
    const int lg = language();
    if (!isUsExchange(m.marketinfo().exchange())) {
        L2TickEx t;
        setKey(t, m.marketinfo());
        t.tradingDate = t.updateDate = date;
        t.tradingTime = t.updateTime = time;
        t.open = textToDouble(m.basiopenpx());
        t.high = textToDouble(m.basihighpx());
        t.low = textToDouble(m.basilowpx());
        t.last = textToDouble(m.basilastpx());
        t.close = textToDouble(m.basiclosepx());
        t.preClose = textToDouble(m.basipreclosepx());
        t.numTrades = textToInt64(m.basinumtrades());
        // Volumes are read in full: a day's volume can pass 2^31.
        t.volume = textToInt64(m.basitotalvolumetrade());
        t.amount = textToDouble(m.basitotalvaluetrade());
        t.timeStatus = m.basitimestatus().empty() ? '\0' : m.basitimestatus()[0];
        if (lg == 0)
            copyText(t.timeText, m.basitimeinfo());
        else if (lg == 1)
            copyText(t.timeText, m.basitimeinfous());
        t.bidLevelCount = t.askLevelCount = 1;
        t.bid[0].price = textToDouble(m.handicbuyprice());
        t.bid[0].volume = doubleToInt64(textToDouble(m.handicbuyqty()));
        t.ask[0].price = textToDouble(m.handicsellprice());
        t.ask[0].volume = doubleToInt64(textToDouble(m.handicsellqty()));
        t.sellVolume = textToInt64(m.basicselvol());
        t.buyVolume = textToInt64(m.basicbuyvol());
        t.tradingPhase = m.basiext() == "0" ? 2 : 0;
        sigSnapshotL2(&t);
        return;
    }
    L1TickEx u;
    setKey(u, m.marketinfo());
    u.tradingDate = u.updateDate = date;
    u.tradingTime = u.updateTime = u.tickTime = time;
    u.open = textToDouble(m.basiopenpx());
    u.high = textToDouble(m.basihighpx());
    u.low = textToDouble(m.basilowpx());
    u.last = textToDouble(m.basilastpx());
    u.close = textToDouble(m.basiclosepx());
    u.preClose = textToDouble(m.basipreclosepx());
    u.volume = textToInt64(m.basitotalvolumetrade());
    u.amount = textToDouble(m.basitotalvaluetrade());
    u.timeStatus = m.basitimestatus().empty() ? '\0' : m.basitimestatus()[0];
    u.bidPrice[0] = textToDouble(m.handicbuyprice());
    u.bidVolume[0] = doubleToInt64(textToDouble(m.handicbuyqty()));
    u.askPrice[0] = textToDouble(m.handicsellprice());
    u.askVolume[0] = doubleToInt64(textToDouble(m.handicsellqty()));
    u.sellVolume = textToInt64(m.basicselvol());
    u.buyVolume = textToInt64(m.basicbuyvol());
    const std::string& ext = m.basiext();
    const bool extended = ext == "-1" || ext == "1";
    u.tradingPhase = ext == "-1" ? 1 : ext == "0" ? 2 : ext == "1" ? 3 : 0;
    if (lg == 0)
        copyText(u.timeText, extended ? m.basiexttime() : m.basitimeinfo());
    else if (lg == 1)
        copyText(u.timeText, extended ? m.basiexttimeus() : m.basitimeinfous());
    sigSnapshotL1(&u);
}

void request_handler::handle_Quote10(std::string& content)
{
    thread_local protobufapi::PCHandicapInfo m;
    if (!parseInner(m, content) || !m.has_marketinfo()) return;
    if (!isUsExchange(m.marketinfo().exchange())) {
        L2TickEx t;
        setKey(t, m.marketinfo());
        const int bids = std::min(m.handicarrbidpricelevels_size(), 10);
        for (int i = 0; i < bids; ++i) {
            const auto& level = m.handicarrbidpricelevels(i);
            t.bid[i].price = textToDouble(level.price());
            t.bid[i].volume = textToInt64(level.orderqty());
            t.bid[i].orderCount = level.ordercount();
        }
        const int asks = std::min(m.handicarrofferpricelevels_size(), 10);
        for (int i = 0; i < asks; ++i) {
            const auto& level = m.handicarrofferpricelevels(i);
            t.ask[i].price = textToDouble(level.price());
            t.ask[i].volume = textToInt64(level.orderqty());
            t.ask[i].orderCount = level.ordercount();
        }
        sigQuote10L2(&t);
        return;
    }
    L1TickEx u;
    setKey(u, m.marketinfo());
    const int bids = std::min(m.handicarrbidpricelevels_size(), 5);
    for (int i = 0; i < bids; ++i) {
        u.bidPrice[i] = textToDouble(m.handicarrbidpricelevels(i).price());
        u.bidVolume[i] = textToInt64(m.handicarrbidpricelevels(i).orderqty());
    }
    const int asks = std::min(m.handicarrofferpricelevels_size(), 5);
    for (int i = 0; i < asks; ++i) {
        u.askPrice[i] = textToDouble(m.handicarrofferpricelevels(i).price());
        u.askVolume[i] = textToInt64(m.handicarrofferpricelevels(i).orderqty());
    }
    sigQuote10L1(&u);
}

template <typename Row, typename Record>
void request_handler::raiseRows(std::vector<Row>& rows, boost::signals2::signal<void(Record*)>& signal)
{
    if (rows.empty()) return;
    auto record = makeCounted<Record, Row>(rows.size());
    record->count = static_cast<std::int32_t>(rows.size());
    record->itemSize = static_cast<std::int32_t>(sizeof(Row));
    std::copy(rows.begin(), rows.end(), record->items());
    signal(record.get());
}

namespace {

SnapshotSimple snapshotRow(const protobufapi::PCBasiInfo& m)
{
    SnapshotSimple r;
    splitStamp(m.basidatatimestamp(), r.date, r.time);
    r.high = textToDouble(m.basihighpx());
    r.low = textToDouble(m.basilowpx());
    r.open = textToDouble(m.basiopenpx());
    r.close = textToDouble(m.basiclosepx());
    r.last = textToDouble(m.basilastpx());
    r.preClose = textToDouble(m.basipreclosepx());
    r.volume = textToInt64(m.basitotalvolumetrade());
    r.amount = textToInt64(m.basitotalvaluetrade());
    r.numTrades = textToInt64(m.basinumtrades());
    r.sellVolume = textToInt64(m.basicselvol());
    r.buyVolume = textToInt64(m.basicbuyvol());
    r.bidPrice = textToDouble(m.handicbuyprice());
    r.bidVolume = textToDouble(m.handicbuyqty());
    r.askPrice = textToDouble(m.handicsellprice());
    r.askVolume = textToDouble(m.handicsellqty());
    r.turnoverRate = textToDouble(m.basiturnoverrate());
    r.swingRate = textToDouble(m.basiswingrate());
    r.tasset = textToDouble(m.basitasset());
    r.pe = textToDouble(m.basipe());
    r.totalNetAsset = textToDouble(m.basitotalnetasset());
    r.masset = textToDouble(m.basimasset());
    r.limitUpPrice = textToDouble(m.basilimitupprice());
    r.limitDownPrice = textToDouble(m.basilimitdownprice());
    r.key = instrumentKeyOf(m.marketinfo().exchange(), m.marketinfo().code());
    return r;
}

} // namespace

void request_handler::handle_SnapshotList(std::string& content)
{
    thread_local protobufapi::PCBasiLst list;
    if (!inflateList(content, list)) return;
    std::vector<SnapshotSimple> rows;
    rows.reserve(static_cast<std::size_t>(list.basilst_size()));
    for (const auto& item : list.basilst())
        if (item.has_marketinfo()) rows.push_back(snapshotRow(item));
    raiseRows(rows, sigOptionSnapshotList);
}

void request_handler::handle_BasiInfoListSort(std::string& content)
{
    thread_local protobufapi::PCBasiLst list;
    if (!inflateList(content, list)) return;
    std::vector<SnapshotSimple> rows;
    rows.reserve(static_cast<std::size_t>(list.basilst_size()));
    for (const auto& item : list.basilst()) {
        if (!item.has_marketinfo()) continue;
        // Pre-market and after-hours rows of US instruments do not belong in sorted lists.
        if (isUsExchange(item.marketinfo().exchange()) && (item.basiext() == "-1" || item.basiext() == "1"))
            continue;
        rows.push_back(snapshotRow(item));
    }
    if (list.basilst_size() == 1 && !rows.empty())
        QV_LOG_INFO(kLogger, "handle_BasiInfoListSort code: %s, exchange: %d", rows[0].key.code, rows[0].key.exchange);
    raiseRows(rows, sigSortedSnapshotList);
}

void request_handler::handle_BasiInfoList(std::string& content)
{
    thread_local protobufapi::PCBasiLst list;
    if (!inflateList(content, list)) return;
    QV_LOG_INFO_FEW(kLogger, 2, "handle_BasiInfoList count: %d", list.positionlst_size());
    std::vector<NewSmallBasic> rows;
    for (int i = 0; i < list.positionlst_size(); ++i) {
        const auto& item = list.positionlst(i);
        if (!item.has_marketinfo()) {
            QV_LOG_INFO(kLogger, "handle_BasiInfoList noMarket listId = %d", i);
            continue;
        }
        if (textToDouble(item.basiext()) == 1.0) continue;
        NewSmallBasic row;
        row.key = instrumentKeyOf(item.marketinfo().exchange(), item.marketinfo().code());
        if (row.key.exchange == Market::Quote::SSE || row.key.exchange == Market::Quote::SZSE) continue;
        // A line per row of every push of the positions' list: a few a minute say it is alive.
        QV_LOG_INFO_FEW(kLogger, 2, "handle_BasiInfoListOption code: %s", row.key.code);
        std::int32_t date = 0;
        splitStamp(item.basidatatimestamp(), date, row.time);
        row.last = textToDouble(item.basilastpx());
        row.ext = doubleToInt32(textToDouble(item.basiext()));
        row.timeStatus = doubleToInt32(textToDouble(item.basitimestatus()));
        rows.push_back(row);
    }
    if (rows.empty()) {
        QV_LOG_INFO(kLogger, "handle_BasiInfoList vecss isEmpty!");
        return;
    }
    QV_LOG_INFO_FEW(kLogger, 2, "start tcpGetSnapshotList size = %d!", static_cast<int>(rows.size()));
    raiseRows(rows, sigPositionList);
}

void request_handler::handle_SimpleListOption(std::string& content)
{
    thread_local protobufapi::PCBasiLst list;
    if (!inflateList(content, list)) return;
    if (list.optionlst_size() == 1 && list.optionlst(0).has_marketinfo())
        QV_LOG_INFO(kLogger, "handle_SimpleListOption size:1 code: %s, exchange: %s",
                    list.optionlst(0).marketinfo().code().c_str(), list.optionlst(0).marketinfo().exchange().c_str());
    std::vector<NewSmallBasic> rows;
    for (const auto& item : list.optionlst()) {
        if (!item.has_marketinfo()) continue;
        NewSmallBasic row;
        row.key = instrumentKeyOf(item.marketinfo().exchange(), item.marketinfo().code());
        const std::int64_t stamp = textToInt64(item.basidatatimestamp());
        row.date = clampToInt32(stamp / 1000000);
        row.time = static_cast<std::int32_t>(stamp % 1000000);
        row.last = textToDouble(item.basilastpx());
        row.preClose = textToDouble(item.basipreclosepx());
        row.ext = doubleToInt32(textToDouble(item.basiext()));
        row.timeStatus = doubleToInt32(textToDouble(item.basitimestatus()));
        rows.push_back(row);
    }
    raiseRows(rows, sigSimpleOptionList);
}

void request_handler::handle_ComponentList(std::string& content)
{
    thread_local protobufapi::PCBasiLst list;
    if (!inflateList(content, list)) return;
    std::vector<NewSmallBasic> rows;
    for (const auto& item : list.componentlst()) {
        if (!item.has_marketinfo()) continue;
        NewSmallBasic row;
        row.key = instrumentKeyOf(item.marketinfo().exchange(), item.marketinfo().code());
        std::int32_t date = 0;
        splitStamp(item.basidatatimestamp(), date, row.time);
        row.last = textToDouble(item.basilastpx());
        row.preClose = textToDouble(item.basipreclosepx());
        rows.push_back(row);
    }
    raiseRows(rows, sigComponentList);
}

} // namespace NetClient
} // namespace NetApi
