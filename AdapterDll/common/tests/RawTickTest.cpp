// Raw tick text lines and files: heads, layouts, day folders and what survives a stop.
#include "RecorderTestSupport.h"

#include <QV/AdapterDll/Common/RawTickRecorder.h>
#include <QV/AdapterDll/Common/RawTickText.h>
#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/AdapterDll/Common/RecordTypeName.h>

#include <gtest/gtest.h>

#include <csignal>
#include <utility>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace QV::AdapterDll;
using namespace QV::Base::Adapter;
using namespace RecorderTest;

namespace {
const std::string kNow = "2024-01-02 10:11:12.123456";
const auto SHSZ = RawTickText::ExchangeColumn::ShanghaiShenzhen;
} // namespace

TEST(RecordTypeName, CodesAndGaps)
{
    const std::pair<int, const char*> cases[] = {
        {0, "NA"}, {1000, "InstrumentStatus"}, {1001, "L1Tick"}, {1006, "L2Trade"}, {1101, "SubTickSource"},
        {1102, "Batch"}, {2001, "RawVDESH"}, {2008, "RawOMD"}, {2801, "ReqQryInstrument"}, {2902, "RspSubMarketData"},
        {3017, "AccountQryRsp"}, {1103, ""}, {2009, ""}, {2803, ""}, {3018, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_STREQ(c.second, recordTypeName(c.first)) << c.first;
}

TEST(RawTickText, TickLineMatchesItsHead)
{
    auto r = record<L2Tick>(MsgType::L2Tick, 5, "600000");
    r.m_preClosePrice = 10.23;
    r.m_bidLevels[0].m_price = 10.2;
    r.m_bidLevels[2].m_volume = 300; // price 0: empty column, volume printed
    r.m_askAvgPriceW = 10.5;
    std::string line;
    RawTickText::tickLine(line, r, kNow, SHSZ);
    ASSERT_EQ('\n', line.back());
    line.pop_back();
    const auto cells = columns(line);
    const auto head = columns(RawTickText::tickHead());
    ASSERT_EQ(head.size() + 1, cells.size()); // every column, the last included, ends with ","
    EXPECT_EQ("2024-01-02 09:30:00.120000", cells[0]);
    EXPECT_EQ(kNow, cells[1]);
    EXPECT_EQ(cells[1], cells[2]);
    EXPECT_EQ("TEST", cells[3]);
    EXPECT_EQ("SESH", cells[4]);
    EXPECT_EQ("600000", cells[5]);
    EXPECT_EQ("10.230000", cells[6]);
    EXPECT_EQ("", cells[14]); // upper limit
    EXPECT_EQ("10.200000", cells[16]);
    EXPECT_EQ("", cells[18]);  // bid_price3
    EXPECT_EQ("300", cells[28]); // bid_vol3
    EXPECT_EQ("", cells[58]);  // avg_bid_price 0
    EXPECT_EQ("10.500000", cells[59]);
}

TEST(RawTickText, ExchangeColumnsAndClock)
{
    EXPECT_EQ("SESZ", RawTickText::exchangeText(6, SHSZ));
    EXPECT_EQ("", RawTickText::exchangeText(7, SHSZ));
    EXPECT_EQ("HKEX", RawTickText::exchangeText(7, RawTickText::ExchangeColumn::ShortName));
    EXPECT_EQ("INDEX", RawTickText::exchangeText(13, RawTickText::ExchangeColumn::ShortName));
    EXPECT_EQ("", RawTickText::exchangeText(14, RawTickText::ExchangeColumn::ShortName));
    auto r = record<L2Order>(MsgType::L2Order, 9, "X");
    r.m_updateTime = 91500005;
    std::string line;
    RawTickText::orderLine(line, r, kNow, SHSZ);
    EXPECT_EQ(0u, line.find("2024-01-02 09:15:00.005000,"));
    EXPECT_NE(std::string::npos, line.find(",TEST,,X,")); // empty exchange, line still written
}

TEST(RecorderClock, ClockTextPadsAndKeepsWideHours)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "00:00:00.000000"},          {91500005, "09:15:00.005000"}, {235959999, "23:59:59.999000"},
        {-5, "00:00:00.000000"},         {2147483647, "214:74:83.647000"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        QV::AdapterDll::RecorderClock::appendClock(out, c.first);
        EXPECT_EQ(std::string("x") + c.second, out) << c.first;
    }
}

TEST(RawTickText, QueueIndexAndTradeLayouts)
{
    std::string block(sizeof(L2Tick) + 3 * 4, '\0');
    auto r = record<L2Tick>(MsgType::L2Tick, 5, "600000");
    r.m_level1BidCount = 2;
    r.m_level1AskCount = 5; // more than the block carries: only what is present prints
    std::memcpy(&block[0], &r, sizeof r);
    const int32_t q[] = {100, 200, 300};
    std::memcpy(&block[sizeof r], q, sizeof q);
    std::string line;
    RawTickText::queueLine(line, *reinterpret_cast<const L2Tick*>(block.data()), block.size(), kNow, SHSZ);
    EXPECT_NE(std::string::npos, line.find(",600000,100|200,300,\n"));
    line.clear();
    RawTickText::queueLine(line, r, sizeof r, kNow, SHSZ);
    EXPECT_NE(std::string::npos, line.find(",600000,,,\n"));

    auto i = record<L2Index>(MsgType::L2Index, 5, "000001");
    line.clear();
    RawTickText::indexLine(line, i, kNow, SHSZ);
    EXPECT_NE(std::string::npos, line.find(",000001,0.000000,0.000000,0.000000,0.000000,0.000000,0,0.000000,\n"));

    auto t = record<L2Trade>(MsgType::L2Trade, 6, "000002");
    t.m_buyIndex = 7;
    t.m_sellIndex = 8;
    t.m_tradePrice = 3.5;
    t.m_tradeVolume = 100;
    t.m_tradeBSFlag[0] = 'B';
    t.m_functionCode[0] = 'F';
    line.clear();
    RawTickText::tradeLine(line, t, kNow, SHSZ);
    EXPECT_NE(std::string::npos, line.find(",SESZ,000002,7,8,F,,0,0,3.500000,100,0.000000,B\n"));
    EXPECT_EQ(columns(RawTickText::tradeHead()).size(), columns(line.substr(0, line.size() - 1)).size());
}

TEST(RawTickRecorder, FilesGetOneHeadAndKeepEveryLineQueuedBeforeClose)
{
    TempDir dir;
    RawTickRecorder::Options o;
    o.feedWord = "OMD";
    o.orderQueueFile = false;
    o.exchangeColumn = RawTickText::ExchangeColumn::ShortName;
    RawTickRecorder rec(o);
    const int64_t jan2 = 1704153600000000LL; // 2024-01-02 00:00 UTC, 08:00 in Beijing
    ASSERT_TRUE(rec.open(dir.path, jan2));
    EXPECT_EQ(dir.path + "/20240102", rec.dayFolder());
    auto t = record<L2Trade>(MsgType::L2Trade, 7, "00700");
    for (int i = 0; i < 5000; ++i) {
        t.m_tradeIndex = i;
        ASSERT_TRUE(rec.writeTrade(t));
    }
    rec.close();
    const std::string trades = rec.path("_StockTransaction_");
    EXPECT_NE(std::string::npos, trades.find("20240102_StockTransaction_OMD@"));
    auto l = lines(trades);
    ASSERT_EQ(5001u, l.size());
    EXPECT_EQ(RawTickText::tradeHead(), l[0]);
    EXPECT_NE(std::string::npos, l[5000].find(",HKEX,00700,0,0,,,4999,"));
    struct stat st {};
    EXPECT_NE(0, ::stat(rec.path("_StockOrder_").c_str(), &st)); // no queue file for this feed

    // Same day again: appended, no second head.
    ASSERT_TRUE(rec.open(dir.path, jan2));
    rec.writeTrade(t);
    rec.close();
    l = lines(trades);
    ASSERT_EQ(5002u, l.size());
    EXPECT_EQ(std::string::npos, l[5001].find("exchange_time"));
    EXPECT_EQ(0u, rec.lost());
}

TEST(RawTickRecorder, EmptyRecordFileRecordsNothing)
{
    RawTickRecorder rec(RawTickRecorder::Options{});
    EXPECT_FALSE(rec.open(""));
    auto t = record<L2Trade>(MsgType::L2Trade, 5, "600000");
    EXPECT_FALSE(rec.writeTrade(t));
}

TEST(RawTickRecorder, LinesTheSystemRefusesAreCounted)
{
    TempDir dir;
    RawTickRecorder rec(RawTickRecorder::Options{});
    ASSERT_TRUE(rec.open(dir.path));
    // A file-size limit the heads already fill: every later line is refused by the system.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 200;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto t = record<L2Trade>(MsgType::L2Trade, 5, "600000");
    for (int i = 0; i < 100; ++i) rec.writeTrade(t);
    rec.close();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_GT(rec.lost(), 0u);
}
