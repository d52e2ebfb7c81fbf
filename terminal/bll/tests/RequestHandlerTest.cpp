#include <SarvikBLL/communication/request_handler.h>

#include "communication/LogRateLimit.h"

#include "TickResClass.pb.h"
#include "TickStockDetailPc.pb.h"

#include <SarvikCore/ZLibCompressor.h>
#include "LogFileScope.h"

#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

using namespace Market::QuoteDef;
using NetApi::NetClient::request_handler;

namespace {

std::string frameOf(const std::string& infoType, const std::string& content)
{
    protobufapi::ResMsgStock envelope;
    envelope.set_infotype(infoType);
    envelope.set_content(content);
    std::string out;
    {
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.WriteVarint32(static_cast<std::uint32_t>(envelope.ByteSizeLong()));
        envelope.SerializeToCodedStream(&coded);
    }
    return out;
}

std::string frameOf(int type, const google::protobuf::Message& inner, bool deflate = false)
{
    std::string content = inner.SerializeAsString();
    if (deflate) {
        std::string packed;
        EXPECT_EQ(ZLibCompressor::CompressBuf(content, packed), 0);
        content = packed;
    }
    return frameOf(std::to_string(type), content);
}

void setMarket(protobufapi::PCMarketInfo* m, const std::string& exchange, const std::string& code)
{
    m->set_exchange(exchange);
    m->set_code(code);
}

class RequestHandlerTest : public ::testing::Test {
protected:
    void feed(const std::string& frame) { handler.handle_request(frame.data(), static_cast<int>(frame.size())); }
    void TearDown() override { LTranslater::lg = LTranslater::Chinese; }

    request_handler handler;
};

} // namespace

TEST_F(RequestHandlerTest, AuthenticationAnswers)
{
    std::vector<int> results;
    handler.sigAuthResult.connect([&](int v) { results.push_back(v); });
    for (const char* answer : {"0", "1", "2"}) {
        protobufapi::TPReqRes res;
        res.set_resresult(answer);
        feed(frameOf(2, res));
    }
    EXPECT_EQ(results, (std::vector<int>{0, -2}));
}

TEST_F(RequestHandlerTest, BadFramesRaiseNothing)
{
    int raised = 0;
    handler.sigAuthResult.connect([&](int) { ++raised; });
    handler.sigServerOperation.connect([&](std::string) { ++raised; });
    handler.sigSnapshotL2.connect([&](L2TickEx*) { ++raised; });
    protobufapi::TPReqRes ok;
    ok.set_resresult("0");
    const std::string good = frameOf(2, ok);
    handler.handle_request(good.data(), 0);
    handler.handle_request(good.data(), request_handler::kMaxRequestSize + 1);
    feed(std::string("\xff\xff\xff\xff\xff\xff", 6));
    feed(frameOf(std::string("2\xff", 2), ok.SerializeAsString())); // invalid UTF-8 in infoType
    feed(frameOf("abc", ok.SerializeAsString()));                     // type 0: unknown
    feed(frameOf("09", ok.SerializeAsString()));                      // type 9: ignored
    feed(good.substr(0, good.size() - 1));                            // cut short
    // A snapshot whose marketInfo runs past the end of its message.
    feed(frameOf("4", std::string("\x9a\x01\x09\x0a\x04HKEX", 9)));
    EXPECT_EQ(raised, 0);
    feed(good);
    EXPECT_EQ(raised, 1);
}

// A parse that stops before the end of the envelope or of its content (a zero tag, a stray
// end-group tag) is a failed parse: nothing of the message is raised.
TEST_F(RequestHandlerTest, MessagesThatEndEarlyAreDropped)
{
    struct Case {
        const char* what;
        std::string frame;
    };
    const std::string ff20(20, '\xff');
    const std::vector<Case> cases = {
        {"zero tag in the envelope", std::string("\x06\x0a\x02\x31\x30\x00\x01", 7)},
        {"zero tag and junk after a close notice", std::string("\x19\x0a\x02\x32\x31\x00", 6) + ff20},
        {"end-group tag after a command", std::string("\x0c\x0a\x02\x31\x30\x12\x03\x0a\x01\x37\x0c\xff\xff", 13)},
        {"envelope shorter than its prefix says", std::string("\x0a\x0a\x02\x31\x30\x12\x03\x0a\x01\x37", 10)},
        {"bytes beyond the envelope", frameOf("10", std::string("\x0a\x01\x37", 3)) + std::string("\x00", 1)},
        {"zero tag in the content", frameOf("10", std::string("\x0a\x01\x37\x00\x01", 5))},
        {"end-group tag in the content", frameOf("21", std::string("\x0a\x01\x31\x0c", 4))},
        {"end-group tag in a heartbeat answer", frameOf("1", std::string("\x0a\x01\x30\x0c\x01", 5))},
    };
    int raised = 0;
    handler.sigServerOperation.connect([&](std::string) { ++raised; });
    handler.sigCloseQuotation.connect([&](CloseQuote) { ++raised; });
    handler.sigHeartBeatAnswer.connect([&] { ++raised; });
    for (const auto& c : cases) {
        feed(c.frame);
        EXPECT_EQ(raised, 0) << c.what;
        raised = 0;
    }
    // The same messages whole are decoded.
    feed(frameOf("10", std::string("\x0a\x01\x37", 3)));
    feed(frameOf("21", std::string("\x0a\x01\x31", 3)));
    feed(frameOf("1", std::string("\x0a\x01\x30", 3)));
    EXPECT_EQ(raised, 3);
}

// libprotobuf writes a line for every string field with invalid UTF-8; a peer sending such
// frames must not be able to flood standard error.
TEST_F(RequestHandlerTest, ProtobufLinesGoToTheLogNotToStandardError)
{
    protobufapi::TPReqRes ok;
    ok.set_resresult("0");
    const std::string bad = frameOf(std::string("2\xff", 2), ok.SerializeAsString());
    char path[] = "/tmp/bll-stderr-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file, 2);
    for (int i = 0; i < 200; ++i) feed(bad);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path);
    EXPECT_EQ(text.str().find("libprotobuf"), std::string::npos) << text.str().substr(0, 500);
}

TEST(LogRateLimit, LetsAFewLinesThroughPerWindowAndCountsTheRest)
{
    using NetApi::NetClient::LogRateLimit;
    LogRateLimit limit(3, std::chrono::seconds(1));
    const auto t0 = LogRateLimit::Clock::now();
    int heldBack = -1;
    std::vector<bool> passed;
    for (int i = 0; i < 5; ++i) passed.push_back(limit.allow(t0 + std::chrono::milliseconds(i), heldBack));
    EXPECT_EQ(passed, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(heldBack, 0);
    EXPECT_FALSE(limit.allow(t0 + std::chrono::milliseconds(999), heldBack));
    ASSERT_TRUE(limit.allow(t0 + std::chrono::seconds(1), heldBack));
    EXPECT_EQ(heldBack, 3);
    ASSERT_TRUE(limit.allow(t0 + std::chrono::seconds(1), heldBack));
    EXPECT_EQ(heldBack, 0);
}

TEST_F(RequestHandlerTest, SnapshotOfNonUsInstrumentIsLevelTwoWithFullVolumes)
{
    L2TickEx got;
    int count = 0;
    handler.sigSnapshotL2.connect([&](L2TickEx* t) { got = *t; ++count; });
    protobufapi::PCBasiInfo m;
    setMarket(m.mutable_marketinfo(), "HKEX", std::string(40, '7'));
    m.set_basidatatimestamp("20261216093005");
    m.set_basilastpx("12.5");
    m.set_basitotalvolumetrade("5000000000");
    m.set_basinumtrades("123");
    m.set_handicbuyqty("1500.9");
    m.set_basitimestatus("T1");
    m.set_basiext("0");
    m.set_basitimeinfo(std::string(60, 'c'));
    m.set_basicselvol("4000000000");
    feed(frameOf(4, m));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(got.key.exchange, 7);
    EXPECT_EQ(std::string(got.key.code), std::string(31, '7'));
    EXPECT_EQ(got.tradingDate, 20261216);
    EXPECT_EQ(got.tradingTime, 93005000);
    EXPECT_EQ(got.updateTime, 93005000);
    EXPECT_DOUBLE_EQ(got.last, 12.5);
    EXPECT_EQ(got.volume, 5000000000LL);
    EXPECT_EQ(got.sellVolume, 4000000000LL);
    EXPECT_EQ(got.numTrades, 123);
    EXPECT_EQ(got.bid[0].volume, 1500);
    EXPECT_EQ(got.bidLevelCount, 1);
    EXPECT_EQ(got.timeStatus, 'T');
    EXPECT_EQ(got.tradingPhase, 2);
    EXPECT_EQ(std::string(got.timeText), std::string(39, 'c'));
}

TEST_F(RequestHandlerTest, UsSnapshotPhaseAndTextFollowTheExtendedHoursFlag)
{
    struct Case {
        const char* ext;
        LTranslater::Language lg;
        int phase;
        const char* text;
    } cases[] = {
        {"-1", LTranslater::Chinese, 1, "ext-cn"}, {"0", LTranslater::Chinese, 2, "info-cn"},
        {"1", LTranslater::Chinese, 3, "ext-cn"},  {"1", LTranslater::English, 3, "ext-us"},
        {"x", LTranslater::English, 0, "info-us"},
    };
    for (const auto& c : cases) {
        LTranslater::lg = c.lg;
        L1TickEx got;
        bool raised = false;
        auto conn = handler.sigSnapshotL1.connect([&](L1TickEx* u) { got = *u; raised = true; });
        protobufapi::PCBasiInfo m;
        setMarket(m.mutable_marketinfo(), "nasdaq", "AAPL");
        m.set_basidatatimestamp("20261216153000");
        m.set_basiext(c.ext);
        m.set_basiexttime("ext-cn");
        m.set_basiexttimeus("ext-us");
        m.set_basitimeinfo("info-cn");
        m.set_basitimeinfous("info-us");
        feed(frameOf(4, m));
        conn.disconnect();
        ASSERT_TRUE(raised) << c.ext;
        // A US market whatever the case, though the number lookup itself is exact.
        EXPECT_EQ(got.key.exchange, 0);
        EXPECT_EQ(got.tradingPhase, c.phase) << c.ext;
        EXPECT_STREQ(got.timeText, c.text) << c.ext;
        EXPECT_EQ(got.tickTime, 153000000);
    }
}

TEST_F(RequestHandlerTest, BookTakesAtMostTenLevelsOrFiveForUs)
{
    L2TickEx l2;
    L1TickEx l1;
    handler.sigQuote10L2.connect([&](L2TickEx* t) { l2 = *t; });
    handler.sigQuote10L1.connect([&](L1TickEx* t) { l1 = *t; });
    protobufapi::PCHandicapInfo m;
    setMarket(m.mutable_marketinfo(), "HKEX", "00700");
    for (int i = 0; i < 12; ++i) {
        auto* level = m.add_handicarrbidpricelevels();
        level->set_price(std::to_string(400 - i));
        level->set_orderqty("3000000000");
        level->set_ordercount(i + 1);
    }
    feed(frameOf(6, m));
    EXPECT_DOUBLE_EQ(l2.bid[9].price, 391);
    EXPECT_EQ(l2.bid[9].orderCount, 10);
    EXPECT_EQ(l2.bid[0].volume, 3000000000LL);
    EXPECT_EQ(l2.bidLevelCount, 0);
    setMarket(m.mutable_marketinfo(), "NYSE", "IBM");
    feed(frameOf(6, m));
    EXPECT_DOUBLE_EQ(l1.bidPrice[4], 396);
    EXPECT_EQ(std::string(l1.key.code), "IBM");
}

TEST_F(RequestHandlerTest, TimeSharePointsOfTheClosingAuction)
{
    struct Case {
        const char* exchange;
        const char* stamp;
        int time;
    } cases[] = {
        {"HKEX", "20261216160530", 160000000},
        {"HKEX", "20261216161400", 161400000},
        {"SESZ", "20261216160530", 160530000},
    };
    for (const auto& c : cases) {
        TimeLine point;
        int level = 0;
        auto conn = handler.sigTimeShare.connect([&](RespPCTimer* r) {
            point = r->points()[0];
            level = r->level;
        });
        protobufapi::PCTimerInfo m;
        setMarket(m.mutable_marketinfo(), c.exchange, "1");
        m.set_timerdatatimestamp(c.stamp);
        m.set_timerlastpx("3.5");
        m.set_timeravgpriceforchat("3.4");
        m.set_timertotalvolumetrade("9000000000");
        feed(frameOf(5, m));
        conn.disconnect();
        EXPECT_EQ(point.time, c.time) << c.exchange << c.stamp;
        EXPECT_EQ(level, 2);
        EXPECT_EQ(point.volume, 9000000000LL);
        EXPECT_DOUBLE_EQ(point.lowPrice, 3.5);
        EXPECT_DOUBLE_EQ(point.highAvgPrice, 3.4);
    }
}

TEST_F(RequestHandlerTest, DealsOfShanghaiAndShenzhenAreTimeShareTrades)
{
    std::vector<TimeSharingTrade> trades;
    int timerMark = -99, mark = -99;
    std::vector<Transaction> deals;
    handler.sigTimerTransaction.connect([&](RespTimerTransaction* r) {
        trades.assign(r->rows(), r->rows() + r->count);
        timerMark = r->orderMark;
    });
    handler.sigTransaction.connect([&](RespTransaction* r) {
        deals.assign(r->rows(), r->rows() + r->count);
        mark = r->orderMark;
    });
    protobufapi::PCTrustInfoLst m;
    setMarket(m.mutable_marketinfo(), "SESZ", "000001");
    const char* tags[] = {"B", "S", "N"};
    int orders[] = {5, 6, 9};
    for (int i = 0; i < 3; ++i) {
        auto* deal = m.add_trustlst();
        deal->set_order(std::to_string(orders[i]));
        deal->set_time("093001");
        deal->set_orderqty("12");
        deal->set_tag(tags[i]);
    }
    feed(frameOf(7, m));
    ASSERT_EQ(trades.size(), 3u);
    EXPECT_EQ(trades[0].quantity, 1200);
    EXPECT_EQ(trades[0].direction, 2);
    EXPECT_EQ(trades[1].direction, 1);
    EXPECT_EQ(trades[2].direction, 0);
    EXPECT_EQ(trades[0].time, 93001000);
    EXPECT_EQ(timerMark, 8);

    setMarket(m.mutable_marketinfo(), "sesz", "000001");
    feed(frameOf(7, m));
    ASSERT_EQ(deals.size(), 3u);
    EXPECT_EQ(deals[0].quantity, 12);
    EXPECT_EQ(deals[0].tag, 'B');
    EXPECT_EQ(deals[0].indexInSecond, 1);
    EXPECT_EQ(mark, 10);

    m.clear_trustlst();
    feed(frameOf(7, m));
    EXPECT_TRUE(deals.empty());
    EXPECT_EQ(mark, 0);
}

TEST_F(RequestHandlerTest, KLineBarTimeAndLevel)
{
    KLine bar;
    int level = 0;
    handler.sigKLine.connect([&](RespPCKLine* r) {
        bar = r->bars()[0];
        level = r->level;
    });
    protobufapi::PCKlineInfo m;
    setMarket(m.mutable_marketinfo(), "SESH", "600000");
    m.set_klinedate("20261216");
    m.set_klinetime("930");
    m.set_klinetotalvolumetrade("10000000000");
    feed(frameOf(8, m));
    EXPECT_EQ(bar.time, 930000);
    EXPECT_EQ(bar.date, 20261216);
    EXPECT_DOUBLE_EQ(bar.volume, 1e10);
    EXPECT_EQ(level, 1);
}

TEST_F(RequestHandlerTest, ListsAreInflatedFilteredAndCounted)
{
    int positions = -1, options = -1, sorted = -1, snapshots = -1, components = -1;
    SnapshotSimple firstSnapshot;
    handler.sigPositionList.connect([&](RtnSmallBasicList* r) { positions = r->count; });
    handler.sigSimpleOptionList.connect([&](RtnSmallBasicList* r) {
        options = r->count;
        EXPECT_EQ(r->itemSize, static_cast<int>(sizeof(NewSmallBasic)));
        EXPECT_EQ(r->items()[0].time, 93000);
    });
    handler.sigSortedSnapshotList.connect([&](RespGetSnapshotList* r) { sorted = r->count; });
    handler.sigOptionSnapshotList.connect([&](RespGetSnapshotList* r) {
        snapshots = r->count;
        firstSnapshot = r->items()[0];
    });
    handler.sigComponentList.connect([&](RtnSmallBasicList* r) { components = r->count; });
    // A second receiver of the same block: the decoder owns it, neither receiver frees it.
    std::string secondReceiverSaw;
    handler.sigComponentList.connect([&](RtnSmallBasicList* r) { secondReceiverSaw = r->items()[0].key.code; });

    protobufapi::PCBasiLst positionsMsg;
    setMarket(positionsMsg.add_positionlst()->mutable_marketinfo(), "SESH", "600000");
    auto* extended = positionsMsg.add_positionlst();
    setMarket(extended->mutable_marketinfo(), "HKEX", "00001");
    extended->set_basiext("1.0");
    setMarket(positionsMsg.add_positionlst()->mutable_marketinfo(), "HKEX", "00700");
    feed(frameOf(13, positionsMsg, true));
    EXPECT_EQ(positions, 1);

    protobufapi::PCBasiLst optionsMsg;
    for (int i = 0; i < 4; ++i) {
        auto* row = optionsMsg.add_optionlst();
        if (i != 2) setMarket(row->mutable_marketinfo(), "HKEX", "O" + std::to_string(i));
        row->set_basidatatimestamp("20261216093000");
    }
    feed(frameOf(23, optionsMsg, true));
    EXPECT_EQ(options, 3);

    protobufapi::PCBasiLst sortedMsg;
    auto* pre = sortedMsg.add_basilst();
    setMarket(pre->mutable_marketinfo(), "NYSE", "IBM");
    pre->set_basiext("-1");
    feed(frameOf(20, sortedMsg, true));
    EXPECT_EQ(sorted, -1);

    protobufapi::PCBasiLst snapshotMsg;
    auto* row = snapshotMsg.add_basilst();
    setMarket(row->mutable_marketinfo(), "HKEX", "00700");
    row->set_basicselvol("3000000000");
    row->set_basicbuyvol("5000000001");
    row->set_basitotalvolumetrade("9000000002");
    feed(frameOf(14, snapshotMsg, true));
    EXPECT_EQ(snapshots, 1);
    // Row volumes are read in full, past 2^31 and 2^32.
    EXPECT_EQ(firstSnapshot.sellVolume, 3000000000LL);
    EXPECT_EQ(firstSnapshot.buyVolume, 5000000001LL);
    EXPECT_EQ(firstSnapshot.volume, 9000000002LL);
    feed(frameOf(14, protobufapi::PCBasiLst(), true));
    feed(frameOf(14, snapshotMsg, false)); // not deflated: dropped
    EXPECT_EQ(snapshots, 1);

    protobufapi::PCBasiLst componentMsg;
    setMarket(componentMsg.add_componentlst()->mutable_marketinfo(), "HKEX", "00005");
    feed(frameOf(22, componentMsg, true));
    EXPECT_EQ(components, 1);
    EXPECT_EQ(secondReceiverSaw, "00005");
}

// The positions' list is pushed with every price of every position, all day: its rows are
// logged a few a minute, not a line each per push.
TEST_F(RequestHandlerTest, PositionListPushesLogAFewRowsAMinute)
{
    LogFileScope log("qv-bll-position-rows");
    ASSERT_TRUE(log.initialised());
    if (!log.active()) GTEST_SKIP() << "the program logs elsewhere (an earlier test configured the log first)";
    protobufapi::PCBasiLst list;
    for (int i = 0; i < 30; ++i) setMarket(list.add_positionlst()->mutable_marketinfo(), "HKEX", std::to_string(10000 + i));
    int delivered = 0;
    handler.sigPositionList.connect([&](RtnSmallBasicList* r) { delivered += r->count; });
    for (int push = 0; push < 100; ++push) feed(frameOf(13, list, true));
    const std::string text = log.text();
    EXPECT_EQ(delivered, 3000);
    // The list's own lines and its rows' lines: two a minute each (the pushes may straddle a
    // minute's edge; earlier pushes of the program may have spent this minute's).
    for (const std::string line : {"request_parse handle_BasiInfoList", "handle_BasiInfoList count:",
                                   "handle_BasiInfoListOption code:", "start tcpGetSnapshotList size"}) {
        int lines = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++lines;
        EXPECT_LE(lines, 4) << line;
        const std::size_t first = text.find(line);
        if (first == std::string::npos) continue;
        const std::size_t start = text.rfind('\n', first);
        EXPECT_EQ(text.compare(start == std::string::npos ? 0 : start + 1, 5, "INFO "), 0) << line << " at the info level";
    }
}

TEST_F(RequestHandlerTest, CloseQuoteAndServerCommand)
{
    CloseQuote close;
    std::string command;
    handler.sigCloseQuotation.connect([&](CloseQuote c) { close = c; });
    handler.sigServerOperation.connect([&](std::string s) { command = s; });
    protobufapi::PCCloseStock m;
    m.set_market("2");
    m.set_timeinfo(std::string(50, 'z'));
    feed(frameOf(21, m));
    EXPECT_EQ(close.market, 2);
    EXPECT_EQ(std::string(close.msg), std::string(39, 'z'));
    protobufapi::PCResOper op;
    op.set_restype("17");
    feed(frameOf(10, op));
    EXPECT_EQ(command, "17");
}

TEST_F(RequestHandlerTest, NumbersOutOfRangeSaturateInsteadOfOverflowing)
{
    constexpr std::int64_t kMax64 = INT64_MAX, kMin64 = INT64_MIN;
    constexpr std::int32_t kMax32 = INT32_MAX, kMin32 = INT32_MIN;

    // Book quantities are read as decimals, then made whole.
    L2TickEx level2;
    L1TickEx level1;
    handler.sigSnapshotL2.connect([&](L2TickEx* t) { level2 = *t; });
    handler.sigSnapshotL1.connect([&](L1TickEx* t) { level1 = *t; });
    protobufapi::PCBasiInfo snapshot;
    snapshot.set_handicbuyqty("1e300");
    snapshot.set_handicsellqty("-1e300");
    snapshot.set_basiext("nan");
    for (const char* exchange : {"HKEX", "NYSE"}) {
        setMarket(snapshot.mutable_marketinfo(), exchange, "X");
        feed(frameOf(4, snapshot));
    }
    EXPECT_EQ(level2.bid[0].volume, kMax64);
    EXPECT_EQ(level2.ask[0].volume, kMin64);
    EXPECT_EQ(level1.bidVolume[0], kMax64);
    EXPECT_EQ(level1.askVolume[0], kMin64);

    // Times of day, quantities in lots and order marks.
    std::vector<TimeSharingTrade> trades;
    int timerMark = 0, mark = 0;
    handler.sigTimerTransaction.connect([&](RespTimerTransaction* r) {
        trades.assign(r->rows(), r->rows() + r->count);
        timerMark = r->orderMark;
    });
    handler.sigTransaction.connect([&](RespTransaction* r) { mark = r->orderMark; });
    protobufapi::PCTrustInfoLst deals;
    setMarket(deals.mutable_marketinfo(), "SESZ", "000001");
    auto* deal = deals.add_trustlst();
    deal->set_time("99999999999");
    deal->set_orderqty("9223372036854775807");
    deal->set_order("-2147483648");
    feed(frameOf(7, deals));
    ASSERT_EQ(trades.size(), 1u);
    EXPECT_EQ(trades[0].time, kMax32);
    EXPECT_EQ(trades[0].quantity, kMax64);
    EXPECT_EQ(timerMark, kMin32);
    setMarket(deals.mutable_marketinfo(), "HKEX", "00001");
    deals.mutable_trustlst(0)->set_order("2147483647");
    feed(frameOf(7, deals));
    EXPECT_EQ(mark, kMax32);

    KLine bar;
    handler.sigKLine.connect([&](RespPCKLine* r) { bar = r->bars()[0]; });
    protobufapi::PCKlineInfo kline;
    setMarket(kline.mutable_marketinfo(), "SESH", "600000");
    kline.set_klinetime("-3000000");
    feed(frameOf(8, kline));
    EXPECT_EQ(bar.time, kMin32);

    // Whole-number fields of list rows.
    std::vector<NewSmallBasic> options;
    handler.sigSimpleOptionList.connect([&](RtnSmallBasicList* r) { options.assign(r->items(), r->items() + r->count); });
    protobufapi::PCBasiLst list;
    auto* row = list.add_optionlst();
    setMarket(row->mutable_marketinfo(), "NASDAQ", "AAPL");
    row->set_basiext("1e12");
    row->set_basitimestatus("-inf");
    feed(frameOf(23, list, true));
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].ext, kMax32);
    EXPECT_EQ(options[0].timeStatus, kMin32);
}
