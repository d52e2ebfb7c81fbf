#include "PriceTickRule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

PriceTickRule rule(int type, int market, bool option = false)
{
    PriceTickRule r;
    r.stockType = type;
    r.market = market;
    r.optionMode = option;
    return r;
}

struct StepCase {
    int type;
    int market;
    bool option;
    double price;
    double down;  // the price one step down
    double up;    // the price one step up
};

// Every band bound of both Hong Kong tables and the fixed ladder, in both directions.
const StepCase kStepCases[] = {
    // Table A (markets 1 and 4)
    {7, 1, false, 0.25, 0.249, 0.255}, {7, 1, false, 0.5, 0.495, 0.51}, {7, 1, false, 10, 9.99, 10.02},
    {7, 1, false, 20, 19.98, 20.05},   {7, 1, false, 100, 99.95, 100.1}, {7, 1, false, 200, 199.9, 200.2},
    {7, 1, false, 500, 499.8, 500.5},  {7, 1, false, 1000, 999.5, 1001}, {7, 4, false, 2000, 1999, 2002},
    {7, 4, false, 5000, 4998, 5005},   {7, 1, false, 9995, 9990, 10000}, {7, 1, false, 9990, 9985, 9995}, {7, 1, false, 0.001, 0, 0.002},
    {7, 1, false, 0, 0, 0.001},
    // Table B (other markets)
    {7, 2, false, 1, 0.999, 1.002},    {7, 2, false, 5, 4.998, 5.005},   {7, 2, false, 10, 9.995, 10.01},
    {7, 2, false, 20, 19.99, 20.02},   {7, 2, false, 100, 99.98, 100.05}, {7, 2, false, 200, 199.95, 200.1},
    {7, 2, false, 500, 499.9, 500.2},  {7, 2, false, 1000, 999.8, 1000.5}, {7, 2, false, 2000, 1999.5, 2001},
    {7, 2, false, 7, 6.995, 7.005},
    // Market 3
    {7, 3, false, 0.5, 0.499, 0.51},   {7, 3, false, 0.3, 0.299, 0.301}, {7, 3, false, 2, 1.99, 2.01},
    // Mainland
    {5, 1, false, 10, 9.99, 10.01},    {6, 2, false, 0.01, 0, 0.02},
    // US stocks and options
    {9, 1, false, 1, 0.999, 1.01},     {10, 1, false, 0.5, 0.499, 0.501}, {11, 1, false, 25, 24.99, 25.01},
    {12, 1, false, 0.999, 0.998, 1},   {9, 2, true, 3, 2.99, 3.05},      {9, 3, true, 3, 2.95, 3.1},
    {9, 2, true, 4, 3.95, 4.05},       {9, 3, true, 1, 0.95, 1.05},      {9, 1, true, 3, 2.99, 3.01},
};

TEST(PriceTickRule, StepsEveryBoundInBothDirections)
{
    for (const StepCase& c : kStepCases) {
        const PriceTickRule r = rule(c.type, c.market, c.option);
        double spread = 0;
        EXPECT_DOUBLE_EQ(r.stepped(c.price, -1, spread), c.down) << c.type << "/" << c.market << " " << c.price;
        spread = 0;
        EXPECT_DOUBLE_EQ(r.stepped(c.price, 1, spread), c.up) << c.type << "/" << c.market << " " << c.price;
    }
}

TEST(PriceTickRule, TableAEndsAboveTheLastBand)
{
    const PriceTickRule r = rule(7, 1);
    double spread = 0;
    EXPECT_DOUBLE_EQ(r.stepped(10000, 1, spread), 10000);
    EXPECT_EQ(spread, 0);
    EXPECT_FALSE(r.isOnGrid(10000));
    EXPECT_TRUE(r.isOnGrid(9995));
    EXPECT_FALSE(r.isOnGrid(-5));
}

TEST(PriceTickRule, DirectionZeroAtATableBBoundKeepsTheStep)
{
    const PriceTickRule r = rule(7, 2);
    EXPECT_DOUBLE_EQ(r.step(5, 0, 0.123), 0.123);
    EXPECT_DOUBLE_EQ(r.step(7, 0, 0.123), 0.005);
    const PriceTickRule opt = rule(9, 3, true);
    EXPECT_DOUBLE_EQ(opt.step(3, 0, 0.07), 0.07);
}

struct GridCase {
    int type;
    int market;
    double price;
    bool onGrid;
};

const GridCase kGridCases[] = {
    {7, 1, 0.25, true},  {7, 1, 0.251, false}, {7, 1, 0.255, true}, {7, 1, 0.249, true}, {7, 1, 10.01, false},
    {7, 1, 9.99, true},  {7, 1, 10.02, true},  {7, 1, 20.02, false}, {7, 1, 5005, true}, {7, 1, 5003, false},
    {7, 2, 5.001, false}, {7, 2, 5.002, false}, {7, 2, 5.005, true}, {7, 2, 4.998, true}, {5, 1, 10.005, false}, {6, 1, 10.01, true},
    {9, 1, 0.999, true},  {9, 1, 1.001, false}, {9, 1, 1.01, true},  {7, 1, std::nan(""), false},
};

TEST(PriceTickRule, TellsWhetherAPriceLiesOnItsGrid)
{
    for (const GridCase& c : kGridCases)
        EXPECT_EQ(rule(c.type, c.market).isOnGrid(c.price), c.onGrid) << c.type << "/" << c.market << " " << c.price;
}

struct PrecisionCase {
    int type;
    int market;
    bool option;
    bool small;
    double price;
    double step;
    int decimals;
};

const PrecisionCase kPrecisionCases[] = {
    {7, 1, false, false, 0.3, 0, 3},  {7, 1, false, false, 50, 0, 2},    {7, 4, false, false, 500, 0, 1},
    {7, 1, false, false, 1500, 0, 0}, {7, 3, false, false, 0.49, 0, 3},  {7, 3, false, false, 0.5, 0, 2},
    {7, 2, false, false, 2000, 0, 0}, {7, 2, false, false, 1999.5, 0, 1}, {7, 2, false, false, 9.9, 0, 3},
    {7, 2, false, false, 10, 0, 2},   {5, 1, false, false, 0.001, 0, 2}, {9, 1, false, false, 0.5, 0, 3},
    {9, 1, false, false, 1, 0, 2},    {9, 1, false, true, 0.00012, 0, 4}, {9, 1, false, true, 0.5, 0, 3},
    {9, 3, true, false, 3.1, 0.1, 1}, {9, 3, true, false, 2.95, 0.05, 2}, {13, 1, false, false, 1.23456, 0, 7},
};

TEST(PriceTickRule, DecimalsFollowTheExchangeAndPrice)
{
    for (const PrecisionCase& c : kPrecisionCases) {
        PriceTickRule r = rule(c.type, c.market, c.option);
        r.smallPricePrecision = c.small;
        EXPECT_EQ(r.precision(c.price, 7, c.step), c.decimals) << c.type << "/" << c.market << " " << c.price;
    }
}

TEST(PriceTickRule, PercentModeStepsByHundredths)
{
    PriceTickRule r = rule(9, 1);
    r.percentMode = true;
    EXPECT_DOUBLE_EQ(r.step(0.5, 1, 0), 0.01);
    EXPECT_EQ(r.precision(0.5, 0, 0.01), 2);
}

// Every stepped price is on the grid, and up then down returns to the start (not at the ends).
TEST(PriceTickRule, SteppedPricesStayOnTheGridAndRoundTrip)
{
    const PriceTickRule rules[] = {rule(7, 1), rule(7, 4), rule(7, 2), rule(7, 3), rule(5, 1), rule(6, 1),
                                   rule(9, 1), rule(10, 1), rule(11, 1), rule(12, 1),
                                   rule(9, 1, true), rule(9, 2, true), rule(9, 3, true)};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> prices(0.0, 9990.0);
    for (const PriceTickRule& r : rules) {
        for (int i = 0; i < 2000; ++i) {
            double spread = 0;
            const double start = r.stepped(r.stepped(prices(random), 1, spread), -1, spread);
            ASSERT_TRUE(r.isOnGrid(start)) << r.stockType << "/" << r.market << " " << start;
            const double up = r.stepped(start, 1, spread);
            ASSERT_TRUE(r.isOnGrid(up)) << r.stockType << "/" << r.market << " " << start << " -> " << up;
            if (up == start) continue;  // the end of the table
            const double back = r.stepped(up, -1, spread);
            EXPECT_DOUBLE_EQ(back, start) << r.stockType << "/" << r.market << " " << start;
            const double down = r.stepped(start, -1, spread);
            ASSERT_TRUE(down == 0 || r.isOnGrid(down)) << start << " -> " << down;
        }
    }
}

TEST(PriceTickRule, AnOffGridPriceStepsToTheNeighbouringGridPoint)
{
    const PriceTickRule r = rule(7, 1);
    double spread = 0;
    EXPECT_DOUBLE_EQ(r.stepped(10.03, 1, spread), 10.04);
    EXPECT_DOUBLE_EQ(r.stepped(10.03, -1, spread), 10.02);
    EXPECT_DOUBLE_EQ(rule(9, 1).stepped(0.0005, -1, spread), 0);
}

} // namespace
