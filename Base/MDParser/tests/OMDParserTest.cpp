// The OMD sub-parser: messages, price files, the tick-ladder book and index data.
#include "Fixtures.h"
#include "LogCapture.h"

#include <QV/Base/Common/UTC.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>
#include <unistd.h>

using namespace mdtest;
using QV::Base::MDParser::MDParser;

namespace {

const char* kSpread = "0.01-0.25,0.001;0.25-0.5,0.005;0.5-10,0.01;10-20,0.02;20-100,0.05";
constexpr std::int64_t kNull = std::numeric_limits<std::int64_t>::min();

std::string today()
{
    return QV::Base::Common::UTC().toBeiJing1().substr(0, 8);
}

std::vector<std::string> fileLines(const std::string& name)
{
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Each test runs in a directory of its own: the sub-parser keeps its files in the working one.
class OMDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/omdtestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override
    {
        m_parser.reset();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_dir);
    }

    MDParser& parser()
    {
        if (!m_parser) {
            m_parser.reset(new MDParser);
            c.attach(*m_parser);
            m_parser->initOMD(spread.c_str(), "./indexTable.dat");
        }
        return *m_parser;
    }
    void send(const std::string& message, std::uint64_t time, std::uint16_t channel = 10, std::uint32_t seq = 0,
              std::uint8_t line = 1)
    {
        feed(parser(), omdBlock(message, time, channel, seq, line));
    }

    static std::string secDef(std::uint32_t code, const char* spreadCode, std::int32_t preClose)
    {
        std::string m = omdMessage(11, 464);
        putLE<std::uint32_t>(m, 4, code);
        m.replace(8, 4, "MAIN");
        m.replace(30, 2, spreadCode);
        putLE<std::int32_t>(m, 203, preClose);
        return m;
    }
    static std::string withCode(std::uint16_t type, std::size_t size, std::uint32_t code)
    {
        std::string m = omdMessage(type, size);
        putLE<std::uint32_t>(m, 4, code);
        return m;
    }
    static std::string trade(std::uint32_t code, std::int32_t price, std::uint64_t qty, std::int16_t type)
    {
        std::string m = withCode(52, 36, code);
        putLE<std::uint32_t>(m, 8, 4711);
        putLE<std::int32_t>(m, 12, price);
        putLE<std::uint64_t>(m, 16, qty);
        putLE<std::int16_t>(m, 32, type);
        m[34] = 'Y';
        return m;
    }
    static std::string stats(std::uint32_t code, std::int32_t last)
    {
        std::string m = withCode(60, 44, code);
        putLE<std::uint64_t>(m, 8, 1000000);
        putLE<std::int64_t>(m, 16, 370200000);
        putLE<std::int32_t>(m, 24, last + 100);
        putLE<std::int32_t>(m, 28, last - 100);
        putLE<std::int32_t>(m, 32, last);
        return m;
    }
    static std::string priceMessage(std::uint16_t type, std::uint32_t code, std::int32_t price)
    {
        std::string m = withCode(type, 12, code);
        putLE<std::int32_t>(m, 8, price);
        return m;
    }
    struct Entry {
        std::uint16_t side;
        std::int32_t price;
        std::uint64_t qty;
        std::uint8_t action;
    };
    static std::string book(std::uint32_t code, const std::vector<Entry>& entries)
    {
        std::string m = withCode(53, 12 + 24 * entries.size(), code);
        m[11] = static_cast<char>(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::size_t at = 12 + 24 * i;
            putLE<std::uint64_t>(m, at, entries[i].qty);
            putLE<std::int32_t>(m, at + 8, entries[i].price);
            putLE<std::uint32_t>(m, at + 12, 3);
            putLE<std::uint16_t>(m, at + 16, entries[i].side);
            m[at + 19] = static_cast<char>(entries[i].action);
        }
        return m;
    }
    struct IndexValues {
        std::int64_t value = kNull, netChange = kNull, high = kNull, low = kNull, turnover = kNull, opening = kNull,
                     closing = kNull, previous = kNull, volume = kNull;
        char status = 'C';
    };
    static std::string indexData(const std::string& code, const IndexValues& v)
    {
        std::string m = omdMessage(71, 112);
        std::string padded = code + std::string(11 - code.size(), ' ');
        m.replace(4, 11, padded);
        m[15] = v.status;
        putLE<std::int64_t>(m, 24, v.value);
        putLE<std::int64_t>(m, 32, v.netChange);
        putLE<std::int64_t>(m, 40, v.high);
        putLE<std::int64_t>(m, 48, v.low);
        putLE<std::int64_t>(m, 56, kNull);
        putLE<std::int64_t>(m, 64, v.turnover);
        putLE<std::int64_t>(m, 72, v.opening);
        putLE<std::int64_t>(m, 80, v.closing);
        putLE<std::int64_t>(m, 88, v.previous);
        putLE<std::int64_t>(m, 96, v.volume);
        return m;
    }
    static std::string marketTurnover(const char* market, const char* currency, std::int64_t turnover)
    {
        std::string m = omdMessage(61, 20);
        std::string mk = std::string(market) + std::string(4 - std::strlen(market), ' ');
        m.replace(4, 4, mk);
        m.replace(8, 3, currency);
        putLE<std::int64_t>(m, 12, turnover);
        return m;
    }

    std::string spread = kSpread;
    Collector c;
    std::unique_ptr<MDParser> m_parser;
    std::filesystem::path m_dir, m_previous;
};

TEST_F(OMDTest, StartsInEmptyDirectoryAndKeepsLoadedPrices)
{
    const std::string open = today() + "_OpenPrice.dat", pre = today() + "_preClosingPrice.dat";
    {
        std::ofstream(pre) << "00700,370.2\n"
                           << "00005, 60.5 \r\n"
                           << "00011,,80.1\n"
                           << "00388\n"
                           << "00388,1,2\n"
                           << "00005,61.5\n";
    }
    parser();
    for (const char* f : {"spreadTableCode.dat", "indexTable.dat"}) EXPECT_TRUE(std::filesystem::exists(f)) << f;
    EXPECT_TRUE(std::filesystem::exists(open));
    // A definition of a code whose previous close was loaded keeps it and appends nothing.
    send(secDef(700, "01", 999000), hkTime(8, 30, 0));
    send(secDef(11, "01", 81000), hkTime(8, 30, 0));
    send(secDef(388, "03", 300000), hkTime(8, 30, 0));
    send(secDef(123456, "01", 1500), hkTime(8, 30, 0));
    EXPECT_EQ(fileLines(pre).size(), 8u); // six read back, two appended (388 and 123456)
    EXPECT_EQ(fileLines(pre)[7], "123456,1.500000");
    EXPECT_EQ(fileLines("spreadTableCode.dat"), (std::vector<std::string>{"700,01", "11,01", "388,03", "123456,01"}));
    for (std::uint32_t code : {700u, 5u, 11u, 388u, 123456u}) send(stats(code, 1000), hkTime(10, 0, 0));
    ASSERT_EQ(c.l2.size(), 5u);
    const double expected[] = {370.2, 61.5, 80.1, 300.0, 1.5};
    const char* codes[] = {"00700", "00005", "00011", "00388", "123456"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(c.l2At(i).m_instrumentKey.m_instrumentID, codes[i]);
        EXPECT_DOUBLE_EQ(+c.l2At(i).m_preClosePrice, expected[i]) << codes[i];
        EXPECT_EQ(num(c.l2At(i).m_instrumentKey.m_exchangeID), num(Exchange::HKEX));
    }
    EXPECT_EQ(+c.l2At(0).m_tradingDay, 20240105);
    EXPECT_EQ(+c.l2At(0).m_updateTime, 100000000);
    EXPECT_DOUBLE_EQ(+c.l2At(0).m_tradeMoney, 370200.0);
}

TEST_F(OMDTest, OpeningTradeRules)
{
    struct Case {
        std::int16_t type;
        int hh, mm;
        bool opens;
        const char* flag;
    } cases[] = {{0, 9, 25, false, " "}, {103, 9, 25, true, "U"}, {0, 9, 30, true, " "}, {0, 8, 59, true, " "},
                 {4, 10, 0, false, "P"}, {22, 10, 0, false, "M"}, {101, 10, 0, false, "X"}, {7, 10, 0, false, "0"}};
    std::uint32_t code = 1;
    for (const Case& k : cases) {
        c.clear();
        send(trade(code, 12340, 5000000000ULL, k.type), hkTime(k.hh, k.mm, 0));
        ASSERT_EQ(c.trades.size(), 1u);
        const L2Trade& t = c.trades[0];
        EXPECT_EQ(+t.m_tradeIndex, 4711);
        EXPECT_DOUBLE_EQ(+t.m_tradePrice, 12.34);
        EXPECT_EQ(+t.m_tradeVolume, 5000000000LL);
        EXPECT_STREQ(t.m_tradeBSFlag, k.flag);
        EXPECT_STREQ(t.m_functionCode, "Y");
        send(stats(code, 12000), hkTime(10, 0, 0));
        ASSERT_EQ(c.l2.size(), 1u);
        EXPECT_DOUBLE_EQ(+c.l2At(0).m_openPrice, k.opens ? 12.34 : 0.0) << k.type << " at " << k.hh << ":" << k.mm;
        ++code;
    }
    EXPECT_EQ(fileLines(today() + "_OpenPrice.dat"), (std::vector<std::string>{"00002,12.340000", "00003,12.340000", "00004,12.340000"}));
}

// A security without an open price is logged once per day, not with every statistics message.
TEST_F(OMDTest, MissingOpenPriceIsLoggedOncePerInstrumentAndDay)
{
    LogCapture log;
    const std::uint64_t nextDay = 86400ULL * 1000000000ULL;
    for (std::uint64_t day : {std::uint64_t(0), nextDay})
        for (int i = 0; i < 3; ++i)
            for (std::uint32_t code : {7u, 8u}) send(stats(code, 12000 + i), hkTime(10, 0, i) + day);
    EXPECT_EQ(c.l2.size(), 12u);
    EXPECT_EQ(log.find("processStatistics InstrumentID:00007 no openPrice.").size(), 2u);
    EXPECT_EQ(log.find("processStatistics InstrumentID:00008 no openPrice.").size(), 2u);
}

TEST_F(OMDTest, NominalPriceStandsInUntilTheOfficialClose)
{
    send(priceMessage(40, 5, 12345), hkTime(15, 59, 0));
    send(stats(5, 12300), hkTime(16, 0, 0));
    send(priceMessage(62, 5, 12340), hkTime(16, 8, 0));
    send(priceMessage(40, 5, 12350), hkTime(16, 9, 0));
    send(stats(5, 12300), hkTime(16, 10, 0));
    ASSERT_EQ(c.l2.size(), 3u);
    EXPECT_DOUBLE_EQ(+c.l2At(0).m_closePrice, 12.345);
    EXPECT_DOUBLE_EQ(+c.l2At(1).m_closePrice, 12.34);
    EXPECT_DOUBLE_EQ(+c.l2At(2).m_closePrice, 12.34); // the close is not overwritten again
    // A new day forgets the close; the nominal price counts again.
    send(omdMessage(1008, 4), hkTime(7, 0, 0));
    send(stats(5, 12300), hkTime(9, 30, 0));
    EXPECT_DOUBLE_EQ(+c.l2At(3).m_closePrice, 12.35);
}

TEST_F(OMDTest, StatusesBeforeNineWaitForTheMainSession)
{
    send(secDef(5, "01", 1000), hkTime(8, 0, 0));
    std::string status = withCode(21, 12, 5);
    status[8] = 2;
    send(status, hkTime(8, 55, 0));
    EXPECT_TRUE(c.statuses.empty());
    std::string session = omdMessage(20, 32);
    session.replace(4, 4, "MAIN");
    session[9] = 1;
    std::string otherSession = session;
    otherSession.replace(4, 4, "GEM ");
    send(otherSession, hkTime(9, 0, 0));
    EXPECT_TRUE(c.statuses.empty());
    for (int i = 0; i < 2; ++i) {
        send(session, hkTime(9, 0, 0));
        ASSERT_EQ(c.statuses.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(num(c.statuses.back().m_status), num(TradingStatus::Suspension));
        EXPECT_STREQ(c.statuses.back().m_instrumentKey.m_instrumentID, "00005");
        ASSERT_EQ(c.l2.size(), static_cast<std::size_t>(i + 1)); // every defined security's snapshot
        EXPECT_EQ(c.l2At(i).m_tradingPhase, 2);
    }
    status[8] = 3;
    send(status, hkTime(9, 30, 0));
    EXPECT_EQ(num(c.statuses.back().m_status), num(TradingStatus::Continuous));
    status[8] = 9;
    send(status, hkTime(9, 31, 0));
    EXPECT_EQ(num(c.statuses.back().m_status), num(TradingStatus::NA));
}

TEST_F(OMDTest, RefreshLineEmptiesTheBooks)
{
    send(secDef(5, "01", 1000), hkTime(8, 0, 0));
    send(book(5, {{0, 10000, 100, 0}}), hkTime(9, 30, 0), 10, 5); // gap 1 → 5 is only logged
    EXPECT_EQ(c.l2.size(), 1u);
    send(book(5, {{0, 10000, 200, 1}}), hkTime(9, 30, 1), 10, 6);
    EXPECT_EQ(c.l2.size(), 2u);
    send(omdMessage(10, 4), hkTime(9, 30, 2), 10, 100, 0); // refresh line
    send(book(5, {{0, 10000, 300, 1}}), hkTime(9, 30, 3), 10, 7);
    EXPECT_EQ(c.l2.size(), 2u); // no book any more: the change is logged, no snapshot
    EXPECT_EQ(c.orders.size(), 3u);
    EXPECT_STREQ(c.orders[0].m_functionCode, "1");
    EXPECT_EQ(+c.orders[0].m_volume, 100);
}

// The book cases, each a list of entries and the expected bid or ask ladder after them.
TEST_F(OMDTest, TickLadderPlacesLevelsByPriceSteps)
{
    send(secDef(5, "01", 1000), hkTime(8, 0, 0));
    auto ladder = [&](bool bid) {
        const L2Tick& t = c.l2At(c.l2.size() - 1);
        std::string out;
        for (int i = 0; i < 10; ++i) {
            const PriceLevel& l = bid ? t.m_bidLevels[i] : t.m_askLevels[i];
            char cell[48];
            std::snprintf(cell, sizeof cell, "%.3f/%lld ", +l.m_price, static_cast<long long>(+l.m_volume));
            out += cell;
        }
        return out;
    };
    std::uint32_t code = 100;
    auto run = [&](const std::vector<Entry>& entries) {
        ++code;
        send(secDef(code, "01", 1000), hkTime(8, 0, 0));
        for (const Entry& e : entries) send(book(code, {e}), hkTime(10, 0, 0));
    };

    run({{0, 10000, 1, 0}, {0, 9980, 3, 0}});
    EXPECT_EQ(ladder(true), "10.000/1 9.990/0 9.980/3 9.970/0 9.960/0 9.950/0 9.940/0 9.930/0 9.920/0 9.910/0 ");
    run({{0, 10020, 1, 0}, {0, 9990, 3, 0}});
    EXPECT_EQ(ladder(true).substr(0, 30), "10.020/1 10.000/0 9.990/3 9.98");
    run({{1, 9990, 1, 0}, {1, 10020, 3, 0}});
    EXPECT_EQ(ladder(false).substr(0, 33), "9.990/1 10.000/0 10.020/3 10.040/");
    EXPECT_EQ(+c.l2At(c.l2.size() - 1).m_askTotalLevel, 2);

    // A better bid two steps up moves every level by two; the last two fall off.
    std::vector<Entry> full;
    for (int i = 0; i < 10; ++i) full.push_back({0, 10000 - 10 * i, static_cast<std::uint64_t>(i + 1), 0});
    full.push_back({0, 10040, 99, 0});
    run(full);
    EXPECT_EQ(ladder(true), "10.040/99 10.020/0 10.000/1 9.990/2 9.980/3 9.970/4 9.960/5 9.950/6 9.940/7 9.930/8 ");

    // Deleting the best bid makes the next one best, gaps kept.
    run({{0, 10000, 1, 0}, {0, 9970, 4, 0}, {0, 9940, 7, 0}, {0, 10000, 0, 2}});
    EXPECT_EQ(ladder(true).substr(0, 46), "9.970/4 9.960/0 9.950/0 9.940/7 9.930/0 9.920/");
    EXPECT_EQ(+c.l2At(c.l2.size() - 1).m_bidTotalLevel, 2);

    // A change fifteen steps below the best is not placed; a clear then a new level leaves one.
    run({{0, 10000, 1, 0}, {0, 9850, 5, 1}});
    EXPECT_EQ(ladder(true).substr(0, 8), "10.000/1");
    std::size_t before = c.l2.size();
    send(book(code, {{0, 0, 0, 74}, {1, 10100, 8, 0}}), hkTime(10, 0, 1));
    ASSERT_EQ(c.l2.size(), before + 1);
    EXPECT_EQ(+c.l2At(before).m_bidTotalLevel, 0);
    EXPECT_EQ(+c.l2At(before).m_askTotalLevel, 1);
    EXPECT_EQ(ladder(true).substr(0, 12), "0.000/0 0.00");
    send(book(code, {{0, 0, 0, 74}}), hkTime(10, 0, 2));
    EXPECT_EQ(c.l2.size(), before + 1); // the book is gone: no snapshot

    // Spread table 03 steps by 0.05 at any price; an unknown table places everything at level 1.
    ++code;
    send(secDef(code, "03", 1000), hkTime(8, 0, 0));
    send(book(code, {{1, 1000, 1, 0}, {1, 1100, 2, 0}}), hkTime(10, 0, 0));
    EXPECT_EQ(ladder(false).substr(0, 24), "1.000/1 1.050/0 1.100/2 ");
    ++code;
    send(secDef(code, "05", 1000), hkTime(8, 0, 0));
    send(book(code, {{1, 1000, 1, 0}, {1, 1100, 2, 0}}), hkTime(10, 0, 0));
    EXPECT_EQ(ladder(false).substr(0, 16), "1.100/2 0.000/0 ");
}

TEST_F(OMDTest, SpreadTextSkipsBadItemsAndOutOfTablePricesUseTheFirstBand)
{
    spread = "0.01-0.25,0.001;bad;0.25-0.5,0.005;0.5-x-1,0.5;1-2,0";
    send(secDef(5, "01", 1000), hkTime(8, 0, 0));
    send(book(5, {{0, 300, 1, 0}, {0, 290, 1, 0}}), hkTime(10, 0, 0));
    // 0.300 and 0.290 are two steps of 0.005 apart.
    const L2Tick& t = c.l2At(c.l2.size() - 1);
    EXPECT_DOUBLE_EQ(+t.m_bidLevels[2].m_price, 0.29);
    EXPECT_DOUBLE_EQ(+t.m_bidLevels[1].m_price, 0.295);
    // 150.000 lies above the table: the first band's step (0.001) measures it.
    send(book(6, {{1, 150000, 1, 0}}), hkTime(10, 0, 0));
    EXPECT_DOUBLE_EQ(+c.l2At(c.l2.size() - 1).m_askLevels[1].m_price, 150.001);
}

// A book opened before its security's definition measures with table 01 until the definition
// names another table; bands that overlap are searched price by price.
TEST_F(OMDTest, SpreadTableLearnedLateAndOverlappingBands)
{
    spread = "0.01-10,0.01;9.9-20,0.05";
    send(book(7, {{1, 1000, 1, 0}}), hkTime(10, 0, 0));
    send(secDef(7, "03", 1000), hkTime(10, 0, 1));
    send(book(7, {{1, 1100, 2, 0}}), hkTime(10, 0, 2));
    const L2Tick& asks = c.l2At(c.l2.size() - 1);
    EXPECT_DOUBLE_EQ(+asks.m_askLevels[1].m_price, 1.05);
    EXPECT_DOUBLE_EQ(+asks.m_askLevels[2].m_price, 1.1);
    EXPECT_EQ(+asks.m_askLevels[2].m_volume, 2);

    // 10.05 lies in the second band only; 10.00, one of its steps below, lies in both and
    // takes the first band's step from the band edge 9.90.
    send(secDef(8, "01", 1000), hkTime(10, 0, 0));
    send(book(8, {{0, 10050, 1, 0}}), hkTime(10, 0, 1));
    EXPECT_DOUBLE_EQ(+c.l2At(c.l2.size() - 1).m_bidLevels[1].m_price, 9.92);
}

TEST_F(OMDTest, IndexDataKeepsRunningValues)
{
    { std::ofstream("indexTable.dat") << "HSCEI,HSCEIX,China\n\nbroken,line\n"; }
    IndexValues first;
    first.opening = 280000000;
    send(indexData("HSI", first), hkTime(9, 15, 0));
    ASSERT_EQ(c.indexes.size(), 1u);
    EXPECT_STREQ(c.indexes[0].m_instrumentKey.m_instrumentID, "HSI");
    EXPECT_DOUBLE_EQ(+c.indexes[0].m_lastPrice, 28000.0);
    EXPECT_DOUBLE_EQ(+c.indexes[0].m_highestPrice, 28000.0);
    EXPECT_DOUBLE_EQ(+c.indexes[0].m_lowestPrice, 28000.0);
    EXPECT_EQ(fileLines(today() + "_OpenPrice.dat"), std::vector<std::string>{"HSI,28000.000000"});

    IndexValues later;
    later.value = 281000000;
    later.high = 282000000;
    send(indexData("HSI", later), hkTime(10, 0, 0));
    IndexValues absent; // the value is missing: the last one stays
    send(indexData("HSI", absent), hkTime(10, 0, 1));
    ASSERT_EQ(c.indexes.size(), 3u);
    EXPECT_DOUBLE_EQ(+c.indexes[2].m_lastPrice, 28100.0);
    EXPECT_DOUBLE_EQ(+c.indexes[2].m_openPrice, 28000.0);

    IndexValues closing;
    closing.closing = 281005000;
    send(indexData("HSI", closing), hkTime(15, 45, 0));
    EXPECT_DOUBLE_EQ(+c.indexes.back().m_closePrice, 0.0);
    send(indexData("HSI", closing), hkTime(15, 50, 1));
    send(indexData("HSI", closing), hkTime(15, 51, 0));
    EXPECT_DOUBLE_EQ(+c.indexes.back().m_closePrice, 28100.5);
    EXPECT_EQ(fileLines("./" + today() + "_close_price.csv"), std::vector<std::string>{"HSI,28100.500000"});

    // An "H" index whose last lies outside its range is withheld; others are not.
    IndexValues odd;
    odd.value = 280000000;
    odd.high = 279900000;
    odd.low = 278000000;
    odd.previous = 279000000;
    std::size_t before = c.indexes.size();
    send(indexData("HSI", odd), hkTime(11, 0, 0));
    send(indexData("ABC", odd), hkTime(11, 0, 0));
    ASSERT_EQ(c.indexes.size(), before + 1);
    EXPECT_STREQ(c.indexes.back().m_instrumentKey.m_instrumentID, "ABC");
    EXPECT_DOUBLE_EQ(+c.indexes.back().m_preClosePrice, 27900.0);

    // The index-name table renames; "HKL" in status R appends a close every time.
    send(indexData("HSCEI", later), hkTime(10, 0, 0));
    EXPECT_STREQ(c.indexes.back().m_instrumentKey.m_instrumentID, "HSCEIX");
    IndexValues preliminary = later;
    preliminary.status = 'R';
    send(indexData("HKL", preliminary), hkTime(16, 0, 0));
    send(indexData("HKL", preliminary), hkTime(16, 0, 1));
    send(indexData("HKLX", preliminary), hkTime(16, 0, 1));
    EXPECT_EQ(fileLines("./" + today() + "_close_price.csv").size(), 3u);
}

TEST_F(OMDTest, MarketTurnoverBuildsTheHsiTurnover)
{
    struct Step {
        const char* market;
        const char* currency;
        std::int64_t turnover;
        double hsi;
    } steps[] = {{"MAIN", "HKD", 100000, 100.0}, {"MAIN", "HKD", 150000, 150.0}, {"GEM", "HKD", 20000, 170.0},
                 {"MAIN", "HKD", 140000, 170.0}, {"NASD", "HKD", 999000, 170.0}, {"ETS", "HKD", 999000, 170.0},
                 {"MAIN", "USD", 999000, 170.0}};
    IndexValues v;
    v.value = 280000000;
    v.high = 281000000;
    v.low = 279000000;
    v.turnover = 123456789;
    for (const Step& s : steps) {
        send(marketTurnover(s.market, s.currency, s.turnover), hkTime(10, 0, 0));
        send(indexData("HSI", v), hkTime(10, 0, 1));
        EXPECT_DOUBLE_EQ(+c.indexes.back().m_turnover, s.hsi) << s.market << " " << s.turnover;
    }
    send(indexData("OTHER", v), hkTime(10, 0, 1));
    EXPECT_DOUBLE_EQ(+c.indexes.back().m_turnover, 12345.6789);
}

TEST_F(OMDTest, MessagesThatDoNotFitTheirBlockAreDropped)
{
    send(secDef(5, "01", 1000), hkTime(8, 0, 0));
    send(book(5, {{0, 10000, 1, 0}}), hkTime(10, 0, 0));
    c.clear();
    std::string lying = book(5, {{0, 9990, 1, 0}});
    lying[11] = 9; // nine entries claimed, one present
    putLE<std::uint16_t>(lying, 0, 12 + 24 * 9);
    send(lying, hkTime(10, 0, 1));
    std::string truncated = stats(5, 1000).substr(0, 30);
    send(truncated, hkTime(10, 0, 1));
    std::string underSized = stats(5, 1000);
    putLE<std::uint16_t>(underSized, 0, 20);
    send(underSized, hkTime(10, 0, 1));
    std::string bigDef = secDef(6, "01", 1);
    putLE<std::uint16_t>(bigDef, 462, 500); // underlyings beyond the message
    send(bigDef, hkTime(10, 0, 1));
    // A definition cut short inside its block: its counts lie beyond the block's end.
    send(secDef(7, "01", 1).substr(0, 100), hkTime(10, 0, 1));
    send(book(5, {{0, 9990, 1, 0}}).substr(0, 11), hkTime(10, 0, 1));
    feed(parser(), rawBlock(MsgType::RawOMD, std::string(10, '\0')));
    EXPECT_EQ(c.total(), 0u);
}

TEST_F(OMDTest, ChannelsInParallelWithDayChanges)
{
    parser();
    for (std::uint32_t code = 1; code <= 4; ++code) send(secDef(code, "01", 1000), hkTime(8, 0, 0));
    std::atomic<bool> stop{false};
    std::thread dayChanges([&] {
        for (int i = 0; i < 300; ++i) {
            feed(*m_parser, omdBlock(omdMessage(1008, 4), hkTime(7, 0, 0), 1));
            IndexValues v;
            v.value = 280000000 + i;
            feed(*m_parser, omdBlock(indexData("HSI", v), hkTime(10, 0, 0), 1));
            feed(*m_parser, omdBlock(marketTurnover("MAIN", "HKD", 1000 + i), hkTime(10, 0, 0), 1));
        }
        stop = true;
    });
    int rounds = 0;
    while (!stop || rounds < 50) {
        std::uint32_t code = 1 + rounds % 4;
        feed(*m_parser, omdBlock(book(code, {{0, 10000, 1, 0}, {0, 9990, 2, 0}, {1, 10010, 3, 0}}), hkTime(10, 0, 0), 2));
        feed(*m_parser, omdBlock(secDef(code, "01", 1000), hkTime(10, 0, 0), 2));
        feed(*m_parser, omdBlock(trade(code, 10000, 100, 0), hkTime(10, 0, 0), 2));
        feed(*m_parser, omdBlock(stats(code, 10000), hkTime(10, 0, 0), 2));
        ++rounds;
    }
    dayChanges.join();
    EXPECT_GT(c.l2.size(), 0u);
}

} // namespace
