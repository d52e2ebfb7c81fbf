#include "TradeText.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

namespace tradetexttest {

QString t(int n) { return LTranslater::getTranstext(n); }

TEST(TradeText, DirectionsWithAndWithoutOffset)
{
    EXPECT_EQ(getDirectionText(1), t(166));
    EXPECT_EQ(getDirectionText(-1), t(167));
    EXPECT_TRUE(getDirectionText(0).isEmpty());
    const struct {
        int direction, offset;
        int text; // 0: empty
    } cases[] = {{1, 1, 166}, {1, 2, 1013}, {1, 0, 1013}, {-1, 2, 167}, {-1, 1, 1012}, {0, 1, 0}, {7, 2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(getDirectionOffsetText(c.direction, c.offset), c.text ? t(c.text) : QString())
            << c.direction << "/" << c.offset;
    EXPECT_EQ(getDirectionColorName(0, 1), QStringLiteral("markRed"));
    EXPECT_EQ(getDirectionColorName(0, -1), QStringLiteral("markGreen"));
    EXPECT_EQ(getDirectionColorName(0, 0), QStringLiteral("markGreen"));
}

TEST(TradeText, PricesByExchangeAndMarketNames)
{
    const struct {
        double price;
        int exchange;
        const char* text;
    } cases[] = {{0.5, 9, "0.5000"}, {12.5, 10, "12.500"}, {12.5, 7, "12.500"}, {12.5, 5, "12.50"},
                 {0.5, 12, "0.5000"}, {1.0, 11, "1.000"}, {0.5, 13, "0.50"},  {-3.0, 9, "-3.0000"}};
    for (const auto& c : cases)
        EXPECT_EQ(priceToTextByType(c.price, c.exchange), QLatin1String(c.text)) << c.price << "@" << c.exchange;

    const struct {
        const char* in;
        const char* out;
    } names[] = {{"SESH", "SH"}, {"SESZ", "SZ"}, {"HKEX", "HK"}, {"NASDAQ", "US"}, {"NYSE", "US"},
                 {"BATS", "US"}, {"FX", "US"},   {"hkex", ""},   {"", ""},         {"HKEX ", ""}};
    for (const auto& n : names) EXPECT_EQ(getMarketShortName(QLatin1String(n.in)), QLatin1String(n.out)) << n.in;
}

TEST(TradeText, ConditionTriggerPatterns)
{
    EXPECT_EQ(getConditionTriggerText('1', '3', 0), t(472) + QStringLiteral(" ≤ %1"));
    EXPECT_EQ(getConditionTriggerText('0', '5', 1), t(373) + QStringLiteral(" ≥ %1"));
    EXPECT_EQ(getConditionTriggerText('2', '1', 5), t(473) + QStringLiteral(" ≠ %1"));
    EXPECT_EQ(getConditionTriggerText('9', '9', 2), QStringLiteral(" %1"));
    // The trailing kinds ignore field and relation; by percentage always ends with "%".
    EXPECT_EQ(getConditionTriggerText('0', '0', 3), t(975) + QStringLiteral(" ≥ %1"));
    EXPECT_EQ(getConditionTriggerText('1', '2', 4), t(976) + QStringLiteral(" ≥ %1%"));
    EXPECT_EQ(getConditionTriggerText('1', '2', 4).arg(QStringLiteral("1.50")), t(976) + QStringLiteral(" ≥ 1.50%"));
}

TEST(TradeText, StatusTestsAndStyleNames)
{
    const struct {
        int status;
        bool wide, narrow;
        const char* style;
    } cases[] = {{1, true, true, "stateCange"},  {2, true, true, "stateCange"}, {3, true, true, "stateCange"},
                 {4, false, false, "stateOver"}, {5, false, false, "normal"},   {6, false, false, "normal"},
                 {7, false, false, "normal"},    {8, true, false, "normal"},    {9, true, false, "normal"},
                 {0, false, false, "normal"},    {-1, false, false, "normal"}};
    for (const auto& c : cases) {
        EXPECT_EQ(isOrderStatusActive(c.status, 1), c.wide) << c.status;
        EXPECT_EQ(isOrderStatusActive(c.status, 4), c.narrow) << c.status;
        EXPECT_FALSE(isOrderStatusActive(c.status, 2)) << c.status;
        EXPECT_EQ(isConditionStatusActive(c.status), c.narrow) << c.status;
        EXPECT_EQ(getOrderStateStyleName(c.status), QLatin1String(c.style)) << c.status;
    }
}

TEST(TradeText, ConditionStatesAndKinds)
{
    const struct {
        int state;
        int text; // 0: empty
        const char* style;
    } states[] = {{'0', 466, "stateCange"}, {'1', 467, "stateCange"}, {'2', 468, "stateOver"}, {'3', 469, "normal"},
                  {'4', 79, "normal"},      {'5', 471, "normal"},     {'9', 0, "normal"},     {0, 0, "normal"}};
    for (const auto& s : states) {
        EXPECT_EQ(getConditionStateText(s.state), s.text ? t(s.text) : QString()) << s.state;
        EXPECT_EQ(getConditionStateStyleName(s.state), QLatin1String(s.style)) << s.state;
    }
    const struct {
        int kind, text;
    } kinds[] = {{1, 970}, {2, 971}, {3, 972}, {4, 972}, {5, 460}, {0, 505}, {-1, 505}, {6, 505}};
    for (const auto& k : kinds) EXPECT_EQ(getConditionKindText(k.kind), t(k.text)) << k.kind;
}

} // namespace tradetexttest
