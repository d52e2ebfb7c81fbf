// Feeder values as numbers, the spread ladder and the field map onto the L2Tick.
#include "PhillipFields.h"

#include <QV/Base/Common/Log.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;
namespace F = QV::Base::Adapter::PhillipFields;

namespace {

template <typename T>
T byValue(T v)
{
    return v;
}

L2Tick emptyTick()
{
    L2Tick t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    return t;
}

void apply(L2Tick& t, F::TradeScratch& trade, const std::string& id, const std::string& value)
{
    F::applyField(id.data(), id.size(), value.data(), value.size(), t, trade);
}

} // namespace

TEST(PhillipFields, NumbersWithSignsFractionsMultipliersAndStrayCharacters)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"12.5K", 12500},   {"-0.35", -0.35},   {"1.2M", 1200000},  {"3,000", 3000}, {"+7", 7},
        {"1.5.5", 1.55},    {"", 0},            {"K", 0},           {"0.001", 0.001},
        {"12345678901234", 12345678901234.0}, // beyond 32 bits: gathered whole
        {"99999999999999999999999", 9.99999999999999999e17}, // beyond 64 bits: later digits dropped, no wrap
        {"0.00000000000000000000000000025", 2.5e-28}, // more fraction digits than exact powers of ten
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, F::parseFeedNumber(c.text, std::strlen(c.text)), 1e-9 * (1 + std::abs(c.expected))) << c.text;
    // Only the given length is read.
    EXPECT_DOUBLE_EQ(12, F::parseFeedNumber("1234", 2));
}

TEST(PhillipFields, AValueWithStrayCharactersIsLoggedOnceAndNothingIsPrinted)
{
    const std::string dir = ::testing::TempDir();
    const std::string logFile = dir + "phillip-stray-" + std::to_string(::getpid()) + ".log";
    const std::string config = dir + "phillip-stray-" + std::to_string(::getpid()) + ".xml";
    std::ofstream(config) << R"(<?xml version="1.0" encoding="UTF-8" ?>
<log4j:configuration xmlns:log4j="http://jakarta.apache.org/log4j/">
  <appender name="file" class="org.apache.log4j.FileAppender">
    <param name="File" value=")" << logFile << R"("/><param name="Append" value="false"/>
    <layout class="org.apache.log4j.PatternLayout"><param name="ConversionPattern" value="%p %m%n"/></layout>
  </appender>
  <root><priority value="debug"/><appender-ref ref="file"/></root>
</log4j:configuration>)";
    ASSERT_EQ(0, QV::Base::Common::Log::init(config.c_str()));
    ::testing::internal::CaptureStdout();
    L2Tick t = emptyTick();
    F::TradeScratch trade;
    // A price with a thousand commas, another with stray characters on both sides of the
    // point and a line break, and a field that is not ours: one line each.
    apply(t, trade, "P5", "1" + std::string(1000, ',') + "2");
    apply(t, trade, "P6", "1x.5\n+y");
    apply(t, trade, "P999", "a,b,c");
    apply(t, trade, "P9", "12.5"); // clean: nothing
    const std::string printed = ::testing::internal::GetCapturedStdout();
    QV::Base::Common::Log::uninit();
    EXPECT_EQ("", printed);
    EXPECT_DOUBLE_EQ(12, t.m_lastPrice);
    std::ifstream in(logFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(0u, lines[0].find("WARN exception:,,1,,,,"));
    EXPECT_LT(lines[0].size(), 100u); // the value is shown cut
    EXPECT_EQ("WARN exception:x,1x.5?+y", lines[1]);
    EXPECT_EQ("WARN exception:a,a,b,c", lines[2]);
    std::remove(config.c_str());
    std::remove(logFile.c_str());
}

TEST(PhillipFields, SpreadLadderFollowsTheBandsAndTheirBoundaries)
{
    const struct {
        bool bid;
        double level1;
        double expected[5];
    } cases[] = {
        {true, 9.99, {9.99, 9.98, 9.97, 9.96, 9.95}},   {false, 10, {10, 10.02, 10.04, 10.06, 10.08}},
        {true, 10, {10, 9.99, 9.98, 9.97, 9.96}},       {false, 0.2, {0.2, 0.201, 0.202, 0.203, 0.204}},
        {true, 0.5, {0.5, 0.495, 0.49, 0.485, 0.48}},   {false, 5000, {5000, 5005, 5010, 5015, 5020}},
        {true, 100, {100, 99.95, 99.9, 99.85, 99.8}},   {false, 0.25, {0.25, 0.255, 0.26, 0.265, 0.27}},
    };
    for (const auto& c : cases) {
        L2Tick t = emptyTick();
        F::TradeScratch trade;
        apply(t, trade, c.bid ? "P400" : "P410", std::to_string(c.level1));
        const PriceLevel* levels = c.bid ? t.m_bidLevels : t.m_askLevels;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(c.expected[i], byValue(levels[i].m_price), 1e-9) << (c.bid ? "bid " : "ask ") << c.level1 << " level " << i + 1;
        EXPECT_EQ(0, byValue(levels[5].m_price));
    }
}

TEST(PhillipFields, ZeroLevelOnePriceClearsLevelsOneAndTwoOnly)
{
    L2Tick t = emptyTick();
    F::TradeScratch trade;
    apply(t, trade, "P400", "5");
    apply(t, trade, "P172", "30");
    apply(t, trade, "P170", "100");
    apply(t, trade, "P151", "4");
    apply(t, trade, "P400", "0");
    EXPECT_EQ(0, byValue(t.m_bidLevels[0].m_volume));
    EXPECT_EQ(0, byValue(t.m_bidLevels[0].m_price));
    EXPECT_EQ(0, byValue(t.m_bidLevels[1].m_count));
    EXPECT_EQ(0, byValue(t.m_bidLevels[1].m_price));
    EXPECT_NEAR(4.98, byValue(t.m_bidLevels[2].m_price), 1e-9);
    EXPECT_EQ(30, byValue(t.m_bidLevels[2].m_volume));
}

TEST(PhillipFields, FieldMapOntoTheTick)
{
    L2Tick t = emptyTick();
    F::TradeScratch trade;
    const std::pair<const char*, const char*> fields[] = {
        {"P5", "3.5"},   {"P6", "3.4"},    {"P9", "3.3"},   {"P10", "3.9"},  {"P11", "3.1"},   {"P12", "120"},
        {"P13", "5.5M"}, {"P14", "1.25K"}, {"P154", "7"},   {"P160", "8"},   {"P174", "900"},  {"P183", "12345678901"},
        {"P1", "999"},   {"P155", "1"},    {"P1500", "1"},  {"P", "1"},
    };
    for (const auto& f : fields) apply(t, trade, f.first, f.second);
    EXPECT_DOUBLE_EQ(3.5, byValue(t.m_lastPrice));
    EXPECT_DOUBLE_EQ(3.5, byValue(t.m_closePrice));
    EXPECT_DOUBLE_EQ(3.4, byValue(t.m_preClosePrice));
    EXPECT_DOUBLE_EQ(3.3, byValue(t.m_openPrice));
    EXPECT_DOUBLE_EQ(3.9, byValue(t.m_highestPrice));
    EXPECT_DOUBLE_EQ(3.1, byValue(t.m_lowestPrice));
    EXPECT_EQ(120, byValue(t.m_tradeCount));
    EXPECT_EQ(5500000, byValue(t.m_tradeVolume));
    EXPECT_DOUBLE_EQ(1250, byValue(t.m_tradeMoney));
    EXPECT_EQ(7, byValue(t.m_bidLevels[4].m_count));
    EXPECT_EQ(8, byValue(t.m_askLevels[0].m_count));
    EXPECT_EQ(900, byValue(t.m_bidLevels[4].m_volume));
    EXPECT_EQ(12345678901LL, byValue(t.m_askLevels[3].m_volume));
    EXPECT_FALSE(trade.seen);
    // Last price alone, and the trade volume.
    apply(t, trade, "P23", "3.6");
    apply(t, trade, "P27", "3000000000");
    EXPECT_DOUBLE_EQ(3.6, byValue(t.m_lastPrice));
    EXPECT_DOUBLE_EQ(3.5, byValue(t.m_closePrice));
    EXPECT_TRUE(trade.seen);
    EXPECT_EQ(3000000000LL, trade.volume);
    // Nothing else was written: levels 6 to 10 and the totals stay 0.
    EXPECT_EQ(0, byValue(t.m_bidTotalVolume));
    EXPECT_EQ(0, byValue(t.m_bidLevels[5].m_count));
}
