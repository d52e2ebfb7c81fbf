// The parser frame and the Shanghai text and DBF quote files.
#include "Fixtures.h"

#include <gtest/gtest.h>

using namespace mdtest;
using QV::Base::MDParser::MDParser;

namespace {

// Packed record fields cannot bind to references: tests compare them through `+`.

TEST(MDParserFrame, DispatchesByBlockType)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    EXPECT_EQ(parser.szBinaryTickLevel(), 1);

    // Not decoded, unknown, or aimed at a sub-parser that was never switched on: nothing.
    for (MsgType type : {MsgType::RawVDESZ, MsgType::RawCTP, MsgType::RawVDESH, MsgType::RawOMD, MsgType::Batch}) {
        feed(parser, rawBlock(type, std::string(64, '\x01')));
    }
    parser.parsePackage("short", 5); // shorter than its own header
    EXPECT_EQ(c.total(), 0u);

    // A finished L1Tick reaches the slots as the caller's own record.
    L1Tick tick;
    std::memset(static_cast<void*>(&tick), 0, sizeof tick);
    tick.m_type = MsgType::L1Tick;
    tick.m_length = sizeof tick;
    parser.parsePackage(&tick, sizeof tick);
    ASSERT_EQ(c.l1Pointers.size(), 1u);
    EXPECT_EQ(c.l1Pointers[0], &tick);
}

TEST(MDParserFrame, KeepsTickLevelOnBadValues)
{
    MDParser parser;
    EXPECT_FALSE(parser.setSzBinaryTickLevel(0));
    EXPECT_FALSE(parser.setSzBinaryTickLevel(3));
    EXPECT_EQ(parser.szBinaryTickLevel(), 1);
    EXPECT_TRUE(parser.setSzBinaryTickLevel(2));
    EXPECT_FALSE(parser.setSzBinaryTickLevel(-1));
    EXPECT_EQ(parser.szBinaryTickLevel(), 2);
    EXPECT_EQ(parser.initOMD(nullptr, "indexTable.dat"), 0);
    EXPECT_EQ(parser.initVDE(nullptr), 0);
}

TEST(MDParserFrame, DestructionDisconnectsSlots)
{
    boost::signals2::connection connection;
    {
        MDParser parser;
        connection = parser.sigL1Tick.connect([](L1Tick*) {});
        EXPECT_TRUE(connection.connected());
    }
    EXPECT_FALSE(connection.connected());
}

// ---- MKTDT00 --------------------------------------------------------------------------

IndexLine index(const std::string& code, const std::string& volume)
{
    IndexLine l;
    l.code = code;
    l.volume = volume;
    l.turnover = "123456.78";
    l.preClose = "3000.1234";
    l.open = "3001.5";
    l.high = "3010.25";
    l.low = "2990";
    l.last = "3005.5";
    l.close = "0";
    return l;
}

StockLine stock(const std::string& kind, const std::string& code, const std::string& volume, const std::string& phase)
{
    StockLine l;
    l.kind = kind;
    l.code = code;
    l.volume = volume;
    l.turnover = "1050000.00";
    l.preClose = "10.00";
    l.open = "10.01";
    l.high = "10.20";
    l.low = "9.95";
    l.last = "10.10";
    for (int k = 0; k < 5; ++k) {
        l.bidPrice[k] = std::to_string(1009 - k).insert(2, ".");
        l.askPrice[k] = std::to_string(1011 + k).insert(2, ".");
        l.bidVolume[k] = std::to_string(100 * (k + 1));
        l.askVolume[k] = std::to_string(200 * (k + 1));
    }
    l.phase = phase;
    return l;
}

TEST(ShanghaiText, ContinuousFileConvertsEverySection)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    StockLine fund = stock("MD004", "510050", "800", "T111    ");
    fund.preIopv = "2.501";
    fund.iopv = "2.512";
    std::string file = mktdt00("20240105", "10:00:00.120",
                               index("000001", "5000000000").text() + stock("MD002", "600000", "12345", "T111    ").text() +
                                   stock("MD003", "010107", "50", "T111    ").text() + fund.text());
    feed(parser, rawBlock(MsgType::RawMKTDT00, file));

    ASSERT_EQ(c.l1.size(), 4u);
    const L1Tick& idx = c.l1[0];
    EXPECT_STREQ(idx.m_instrumentKey.m_instrumentID, "000001");
    EXPECT_EQ(num(idx.m_instrumentKey.m_exchangeID), num(Exchange::SSE));
    EXPECT_EQ(+idx.m_volume, 5000000000LL); // above 32 bits, read whole
    EXPECT_DOUBLE_EQ(+idx.m_preClosePrice, 3000.1234);
    EXPECT_DOUBLE_EQ(+idx.m_lastPrice, 3005.5);
    EXPECT_EQ(+idx.m_tradingDay, 20240105);
    EXPECT_EQ(+idx.m_updateTime, 100000120);
    EXPECT_GT(+idx.m_adapterTime, -1);
    EXPECT_LT(+idx.m_adapterTime, 240000); // hhmmss, six digits

    const L1Tick& s = c.l1[1];
    EXPECT_STREQ(s.m_instrumentKey.m_instrumentID, "600000");
    EXPECT_EQ(+s.m_volume, 12345);
    EXPECT_DOUBLE_EQ(+s.m_bidPrice[0], 10.09);
    EXPECT_DOUBLE_EQ(+s.m_bidPrice[4], 10.05);
    EXPECT_DOUBLE_EQ(+s.m_askPrice[4], 10.15);
    EXPECT_EQ(+s.m_askVolume[4], 1000);
    EXPECT_EQ(s.m_tradingPhase, 'T');
    EXPECT_STREQ(c.l1[2].m_instrumentKey.m_instrumentID, "010107");
    EXPECT_DOUBLE_EQ(+c.l1[3].m_etfPreIOPV, 2.501);
    EXPECT_DOUBLE_EQ(+c.l1[3].m_etfIOPV, 2.512);

    // Each stock line's own phase "T" makes its instrument continuous, once.
    ASSERT_EQ(c.statuses.size(), 3u);
    EXPECT_EQ(num(c.statuses[0].m_status), num(TradingStatus::Continuous));
    feed(parser, rawBlock(MsgType::RawMKTDT00, file));
    EXPECT_EQ(c.statuses.size(), 3u);
}

TEST(ShanghaiText, PhaseChangesRaiseStatusOnlyOnChange)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    const char* phases[] = {"T111    ", "T111    ", "P111    ", "E111    "};
    const TradingStatus expected[] = {TradingStatus::Continuous, TradingStatus::Suspension};
    int volume = 100;
    for (const char* phase : phases) {
        feed(parser, rawBlock(MsgType::RawMKTDT00,
                              mktdt00("20240105", "10:00:00.000", stock("MD002", "600000", std::to_string(volume++), phase).text())));
    }
    ASSERT_EQ(c.statuses.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(num(c.statuses[i].m_status), num(expected[i]));
}

// Each line's code finds its own cached record and status whatever line it moves to from
// file to file: the auction rule compares with that code's previous volume.
TEST(ShanghaiText, LinesThatChangePlaceKeepTheirCodesState)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    auto file = [](const std::vector<StockLine>& lines) {
        std::string text;
        for (const StockLine& l : lines) text += l.text();
        return rawBlock(MsgType::RawMKTDT00, mktdt00("20240105", "09:25:00.000", text));
    };
    feed(parser, file({stock("MD002", "600000", "100", "T111    "), stock("MD002", "600001", "200", "T111    ")}));
    feed(parser, file({stock("MD002", "600001", "200", "P111    "), stock("MD002", "600002", "5", "T111    "),
                       stock("MD002", "600000", "300", "T111    ")}));
    feed(parser, file({stock("MD002", "600002", "6", "P111    "), stock("MD002", "600000", "300", "P111    ")}));
    std::vector<std::string> published;
    for (const L1Tick& t : c.l1) published.push_back(std::string(t.m_instrumentKey.m_instrumentID) + "/" + std::to_string(t.m_volume));
    // 600001 stood at 200 and 600000 at 300 in the auction: not published again.
    EXPECT_EQ(published, (std::vector<std::string>{"600000/100", "600001/200", "600002/5", "600000/300", "600002/6"}));
    std::vector<std::string> statuses;
    for (const InstrumentStatus& st : c.statuses)
        statuses.push_back(std::string(st.m_instrumentKey.m_instrumentID) + "/" + std::to_string(num(st.m_status)));
    const std::string t = std::to_string(num(TradingStatus::Continuous)), p = std::to_string(num(TradingStatus::Suspension));
    // Lines whose volume stood are not read further, phase included.
    EXPECT_EQ(statuses, (std::vector<std::string>{"600000/" + t, "600001/" + t, "600002/" + t, "600002/" + p}));
}

TEST(ShanghaiText, AuctionWindowAndCloseDecideWhatIsPublished)
{
    struct Case {
        const char* time;
        bool auction;
    } cases[] = {{"09:24:59.999", false}, {"09:25:00.000", true}, {"09:29:59.999", true}, {"09:30:00.000", false},
                 {"14:59:59.999", false}};
    for (const Case& k : cases) {
        MDParser parser;
        Collector c;
        c.attach(parser);
        std::string lines = index("000300", "500").text() + index("880001", "0").text() +
                            stock("MD002", "600000", "700", "T111    ").text();
        feed(parser, rawBlock(MsgType::RawMKTDT00, mktdt00("20240105", k.time, lines)));
        ASSERT_EQ(c.l1.size(), 3u) << k.time; // first sight: the cached volume was 0
        feed(parser, rawBlock(MsgType::RawMKTDT00, mktdt00("20240105", k.time, lines)));
        // With the flag, lines whose positive volume stood still are held back.
        EXPECT_EQ(c.l1.size(), k.auction ? 4u : 6u) << k.time;
    }

    // After the close only the index codes given to initQuoteL1 are published; the rest of
    // the file is not read.
    MDParser parser;
    Collector c;
    c.attach(parser);
    std::vector<std::string> codes = {"000300"};
    parser.initQuoteL1(codes);
    feed(parser, rawBlock(MsgType::RawMKTDT00,
                          mktdt00("20240105", "15:00:00.000",
                                  index("000300", "500").text() + index("000016", "400").text() +
                                      stock("MD002", "600000", "700", "T111    ").text())));
    ASSERT_EQ(c.l1.size(), 1u);
    EXPECT_STREQ(c.l1[0].m_instrumentKey.m_instrumentID, "000300");
    EXPECT_TRUE(c.statuses.empty());
}

TEST(ShanghaiText, IndexRuleAndSectionWalk)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    // "000..." index codes need volume; others do not. A file opening with MD002 skips
    // the index section; a cut-short last line is not read.
    std::string file = mktdt00("20240105", "10:00:00.000",
                               stock("MD002", "600000", "1", "T111    ").text() + stock("MD003", "010107", "1", "T111    ").text() +
                                   stock("MD004", "510050", "1", "T111    ").text());
    std::string cut = file + stock("MD004", "510300", "1", "T111    ").text().substr(0, 200);
    feed(parser, rawBlock(MsgType::RawMKTDT00, cut));
    EXPECT_EQ(c.l1.size(), 3u);
    c.clear();
    feed(parser, rawBlock(MsgType::RawMKTDT00,
                          mktdt00("20240105", "10:00:00.000", index("000300", "0").text() + index("880001", "0").text())));
    ASSERT_EQ(c.l1.size(), 1u);
    EXPECT_STREQ(c.l1[0].m_instrumentKey.m_instrumentID, "880001");
    // A header alone, or less than a header, raises nothing.
    feed(parser, rawBlock(MsgType::RawMKTDT00, mktdt00("20240105", "10:00:00.000", "")));
    feed(parser, rawBlock(MsgType::RawMKTDT00, std::string(40, ' ')));
    EXPECT_EQ(c.l1.size(), 1u);
}

TEST(ShanghaiText, RejectedStockLineKeepsItsBookButTakesItsPrices)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    feed(parser, rawBlock(MsgType::RawMKTDT00, mktdt00("20240105", "09:25:00.000", stock("MD002", "600000", "700", "T111    ").text())));
    StockLine again = stock("MD002", "600000", "700", "P111    ");
    again.last = "11.11";
    again.bidPrice[0] = "11.00";
    again.bidPrice[1] = "10.99";
    again.bidVolume[1] = "999";
    feed(parser, rawBlock(MsgType::RawMKTDT00, mktdt00("20240105", "09:26:00.000", again.text())));
    ASSERT_EQ(c.l1.size(), 1u);
    // The next accepted line shows what the rejected one left in the cache.
    StockLine later = again;
    later.volume = "800";
    feed(parser, rawBlock(MsgType::RawMKTDT00, mktdt00("20240105", "09:30:00.000", later.text())));
    ASSERT_EQ(c.l1.size(), 2u);
    EXPECT_DOUBLE_EQ(+c.l1[1].m_lastPrice, 11.11);
    EXPECT_EQ(c.statuses.size(), 2u); // "T" first, then "P" from the accepted line only
}

TEST(ShanghaiText, OptionFileNeedsWholeLines)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    std::string lines;
    for (const char* code : {"10006001", "10006002", "10006003"}) {
        OptionLine o;
        o.code = code;
        o.openInterest = "1500";
        o.volume = "3000000000";
        o.last = "0.1234";
        o.settlement = "0.1200";
        o.bidPrice[0] = "0.1230";
        o.bidVolume[0] = "10";
        o.askPrice[4] = "0.1300";
        lines += o.text();
    }
    feed(parser, rawBlock(MsgType::RawMKTDT03, mktdt03("11:30:00.500", lines + " ")));
    EXPECT_TRUE(c.l1.empty());
    feed(parser, rawBlock(MsgType::RawMKTDT03, mktdt03("11:30:00.500", lines)));
    ASSERT_EQ(c.l1.size(), 3u);
    const L1Tick& o = c.l1[0];
    EXPECT_STREQ(o.m_instrumentKey.m_instrumentID, "10006001");
    EXPECT_EQ(+o.m_updateTime, 113000500);
    EXPECT_EQ(+o.m_tradingDay, 0);
    EXPECT_EQ(+o.m_openInterest, 1500);
    EXPECT_EQ(+o.m_volume, 3000000000LL);
    EXPECT_DOUBLE_EQ(+o.m_settlementPrice, 0.12);
    EXPECT_DOUBLE_EQ(+o.m_askPrice[4], 0.13);
    EXPECT_TRUE(c.statuses.empty());
}

// ---- DBF ------------------------------------------------------------------------------

std::string show2003(const std::string& code, const std::string& volume, const std::string& last)
{
    return dbfRecord(265, code, {{15, 8, "10.00"}, {23, 8, "10.01"}, {31, 12, "1000000"}, {43, 8, "10.30"},
                                 {51, 8, "9.90"}, {59, 8, last}, {67, 8, "10.09"}, {75, 8, "10.11"}, {83, 10, volume},
                                 {101, 10, "100"}, {111, 8, "10.08"}, {119, 10, "200"}, {147, 10, "300"},
                                 {211, 8, "10.05"}, {219, 10, "4000000000"}, {247, 8, "10.15"}, {255, 10, "500"}});
}

TEST(DbfFiles, Show2003RecordsShareTheShanghaiCache)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    std::string table = show2003Header("093015", "20240105") + show2003("600000", "5000000000", "10.10") +
                        show2003("000001", "0", "3000");
    feed(parser, rawBlock(MsgType::RawSHDBF, table + " "));
    EXPECT_TRUE(c.l1.empty());
    feed(parser, rawBlock(MsgType::RawSHDBF, table));
    ASSERT_EQ(c.l1.size(), 1u); // the idle "000" index is not published
    const L1Tick& t = c.l1[0];
    EXPECT_EQ(+t.m_updateTime, 93015);
    EXPECT_EQ(+t.m_tradingDay, 20240105);
    EXPECT_EQ(+t.m_volume, 5000000000LL);
    EXPECT_DOUBLE_EQ(+t.m_highestPrice, 10.3);
    EXPECT_DOUBLE_EQ(+t.m_bidPrice[1], 10.08);
    EXPECT_EQ(+t.m_bidVolume[4], 2147483647); // a book volume column is 32 bits: it saturates
    EXPECT_DOUBLE_EQ(+t.m_askPrice[4], 10.15);

    // The same code in a text file updates the same entry: the DBF's book survives.
    feed(parser, rawBlock(MsgType::RawMKTDT00,
                          mktdt00("20240105", "10:00:00.000", index("600000", "6000000000").text())));
    ASSERT_EQ(c.l1.size(), 2u);
    EXPECT_DOUBLE_EQ(+c.l1[1].m_bidPrice[1], 10.08);
    EXPECT_EQ(+c.l1[1].m_updateTime, 100000000);
}

TEST(DbfFiles, Show2003AuctionWindow)
{
    for (auto k : {std::make_pair("092459", false), std::make_pair("092959", true), std::make_pair("093000", false)}) {
        MDParser parser;
        Collector c;
        c.attach(parser);
        std::string table = show2003Header(k.first, "20240105") + show2003("600000", "700", "10.10");
        feed(parser, rawBlock(MsgType::RawSHDBF, table));
        feed(parser, rawBlock(MsgType::RawSHDBF, table));
        EXPECT_EQ(c.l1.size(), k.second ? 1u : 2u) << k.first;
    }
}

std::string sjshq(const std::string& code, const std::string& volume)
{
    std::vector<Cell> cells = {{15, 9, "10.00"}, {24, 9, "10.10"}, {33, 9, "10.20"}, {42, 12, volume},
                               {54, 17, "30000000.50"}, {80, 9, "10.50"}, {89, 9, "9.80"}, {130, 12, "77"}};
    for (int k = 0; k < 5; ++k) {
        cells.push_back({static_cast<std::size_t>(142 + 21 * k), 9, std::to_string(1025 - k) + ".0"}); // ask 5 .. 1
        cells.push_back({static_cast<std::size_t>(151 + 21 * k), 12, std::to_string(5 - k)});
        cells.push_back({static_cast<std::size_t>(247 + 21 * k), 9, std::to_string(1019 - k) + ".0"}); // bid 1 .. 5
        cells.push_back({static_cast<std::size_t>(256 + 21 * k), 12, std::to_string(10 + k)});
    }
    return dbfRecord(352, code, cells);
}

TEST(DbfFiles, SjshqFactorScalesPricesOnly)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    feed(parser, rawBlock(MsgType::RawSJSHQ, sjshqHeader("20240105", "0.1", "100000") + sjshq("000001", "3000000000")));
    ASSERT_EQ(c.l1.size(), 1u);
    const L1Tick& t = c.l1[0];
    EXPECT_EQ(num(t.m_instrumentKey.m_exchangeID), num(Exchange::SZSE));
    EXPECT_EQ(+t.m_volume, 3000000000LL);
    EXPECT_DOUBLE_EQ(+t.m_lastPrice, 1.02);
    EXPECT_DOUBLE_EQ(+t.m_highestPrice, 1.05);
    EXPECT_DOUBLE_EQ(+t.m_askPrice[0], 1021.0); // book levels are not scaled
    EXPECT_DOUBLE_EQ(+t.m_askPrice[4], 1025.0);
    EXPECT_DOUBLE_EQ(+t.m_bidPrice[0], 1019.0);
    EXPECT_EQ(+t.m_bidVolume[4], 14);
    EXPECT_DOUBLE_EQ(+t.m_turnover, 30000000.5);
    EXPECT_EQ(+t.m_openInterest, 77);

    feed(parser, rawBlock(MsgType::RawSJSHQ, sjshqHeader("20240105", "1", "100001") + sjshq("000002", "5")));
    ASSERT_EQ(c.l1.size(), 2u);
    EXPECT_DOUBLE_EQ(+c.l1[1].m_lastPrice, 10.2);
}

TEST(DbfFiles, SjshqAuctionRejectsStandingVolumeEvenAtZero)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    std::string table = sjshqHeader("20240105", "0.1", "92500") + sjshq("000001", "0");
    feed(parser, rawBlock(MsgType::RawSJSHQ, table));
    feed(parser, rawBlock(MsgType::RawSJSHQ, table));
    feed(parser, rawBlock(MsgType::RawSJSHQ, table));
    EXPECT_TRUE(c.l1.empty());
    feed(parser, rawBlock(MsgType::RawSJSHQ, sjshqHeader("20240105", "1", "93000") + sjshq("000001", "10")));
    ASSERT_EQ(c.l1.size(), 1u);
    EXPECT_DOUBLE_EQ(+c.l1[0].m_highestPrice, 10.5);
    feed(parser, rawBlock(MsgType::RawSJSHQ, sjshqHeader("20240105", "1", "93000") + "x"));
    EXPECT_EQ(c.l1.size(), 1u);
}

} // namespace
