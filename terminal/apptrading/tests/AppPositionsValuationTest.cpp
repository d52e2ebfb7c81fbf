// Valuation of single positions (long, short, option, cost 0) and the nine portfolio totals
// by market (a row of another market by the currency it was bought with), including the
// positions that join no total.

#include "AppPositionsValuation.h"

#include <ordersystem/Comm/TradeEnums.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace V = AppPositionsValuation;

TradePositionNodeData position(int exchange, double volume, double cost, double last, int kind = 0)
{
    TradePositionNodeData p;
    p.exchange = exchange;
    p.code = QStringLiteral("C%1").arg(exchange);
    p.volume = volume;
    p.volumeInt = static_cast<int>(volume);
    p.costPrice = cost;
    p.lastPrice = last;
    p.securityKind = kind;
    p.exchangeRate = 1;
    return p;
}

TEST(AppPositionsValuation, ValuesLongShortOptionAndCostFreePositions)
{
    struct Case {
        const char* name;
        TradePositionNodeData p;
        double profitBefore;
        double marketValue, profit, ratio;
    };
    const Case cases[] = {
        {"long", position(7, 200, 10, 11), 0, 2200, 200, 0.1},
        {"short", position(7, -100, 50, 45), 0, -4500, 500, 0.1},
        {"short losing", position(7, -100, 50, 55), 0, -5500, -500, -0.1},
        {"option", position(9, 2, 1.0, 1.5, V::kOptionKind), 0, 300, 100, 0.5},
        {"cost 0 keeps the order system's profit", position(7, 100, 0, 3), 42, 300, 42, 0},
        {"quantity 0: nothing held, no ratio", position(7, 0, 10, 12), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        QList<TradePositionNodeData> list{c.p};
        list[0].profit = c.profitBefore;
        V::revalue(list);
        EXPECT_DOUBLE_EQ(list[0].marketValue, c.marketValue) << c.name;
        EXPECT_NEAR(list[0].profit, c.profit, 1e-9) << c.name;
        EXPECT_NEAR(list[0].profitRatio, c.ratio, 1e-12) << c.name;
    }
}

TEST(AppPositionsValuation, TotalsFollowTheMarketsAndWeightsUseAbsoluteValues)
{
    TradePositionNodeData hk = position(7, 100, 10, 12); // 1200 HKD
    hk.exchangeRate = 0.5;
    hk.costPriceNet = 11;
    hk.loanRate = 0.6;
    hk.profit = 0;
    TradePositionNodeData nyse = position(10, 10, 100, 110); // 1100 USD
    nyse.exchangeRate = 2;
    nyse.costPriceNet = 105;
    nyse.loanRate = 0.5;
    TradePositionNodeData usOption = position(9, 1, 2, 3, V::kOptionKind); // 300 USD
    usOption.exchangeRate = 2;
    usOption.costPriceNet = 2.5;
    TradePositionNodeData sh = position(5, -100, 20, 18); // short, -1800 CNY
    sh.costPriceNet = 19;
    TradePositionNodeData sgx = position(8, 1000, 1, 2); // no currency known: joins no total
    // A Singapore row bought with US dollars: 400 USD, in the US dollar totals.
    TradePositionNodeData sgxUsd = position(8, 100, 3, 4);
    sgxUsd.currency = QV::CURRENCY_USD;
    sgxUsd.exchangeRate = 2;
    sgxUsd.costPriceNet = 3.5;
    sgxUsd.loanRate = 0.5;
    QList<TradePositionNodeData> list{hk, nyse, usOption, sh, sgx, sgxUsd};

    const V::Totals t = V::revalue(list);
    EXPECT_DOUBLE_EQ(t.hk, 600);
    EXPECT_DOUBLE_EQ(t.us, 2200 + 600 + 800);
    EXPECT_DOUBLE_EQ(t.cn, -1800);
    EXPECT_DOUBLE_EQ(t.conversion, 0.6 * 600 + 0.5 * 2200 + 0.5 * 800);
    // Today's profit: HK (12-11)*100*0.5, NYSE (110-105)*10*2, option (3-2.5)*1*2*100, SH (18-19)*-100,
    // Singapore (4-3.5)*100*2.
    EXPECT_DOUBLE_EQ(t.todaypp, 50 + 100 + 100 + 100 + 100);
    EXPECT_DOUBLE_EQ(t.hkt, 100);
    EXPECT_DOUBLE_EQ(t.ust, 50 + 50 + 50);
    EXPECT_DOUBLE_EQ(t.cnt, 100);
    EXPECT_DOUBLE_EQ(t.posip, 200 * 0.5 + 100 * 2 + 100 * 2 + 200 + 100 * 2);

    const double total = 600 + 2800 + 800 - 1800;
    for (const TradePositionNodeData& p : list) EXPECT_DOUBLE_EQ(p.totalMarketValue, total);
    // Weights are shares of all that is held, so that they add up to the whole.
    const double held = 600 + 2200 + 600 + 1800 + 2000 + 800;
    EXPECT_DOUBLE_EQ(list[3].share, 1800 / held) << "a short position weighs by its absolute value";
    EXPECT_DOUBLE_EQ(list[4].share, 2000 / held) << "a position outside the markets weighs too";
    double sum = 0;
    for (const TradePositionNodeData& p : list) sum += p.share;
    EXPECT_DOUBLE_EQ(sum, 1);
}

TEST(AppPositionsValuation, AnEmptyPortfolioGivesZeroWeights)
{
    QList<TradePositionNodeData> list{position(7, 100, 10, 0), position(8, 0, 1, 1)};
    V::revalue(list);
    EXPECT_EQ(list[0].share, 0);
    EXPECT_EQ(list[1].share, 0);
}

TEST(AppPositionsValuation, CellTexts)
{
    TradePositionNodeData p = position(7, 100, 10, 11);
    p.share = 0.1234;
    EXPECT_EQ(V::weightText(p, true), QStringLiteral("12.34%"));
    EXPECT_EQ(V::weightText(p, false), QStringLiteral("--")) << "one rate missing blanks every weight";
    p.share = 0;
    EXPECT_EQ(V::weightText(p, true), QStringLiteral("--"));
    EXPECT_EQ(V::profitText(200, true), QStringLiteral("+200.00"));
    EXPECT_EQ(V::profitText(200, false), QStringLiteral("200.00"));
    EXPECT_EQ(V::profitText(-5.5, true), QStringLiteral("-5.50"));
    EXPECT_EQ(V::ratioText(0), QStringLiteral("--"));
    EXPECT_EQ(V::ratioText(0.1), QStringLiteral("+10.00%"));
    EXPECT_EQ(V::codeText(QStringLiteral("AAPL240621C00190000"), 9, V::kOptionKind), QStringLiteral("AAPL240621C00190000"));
    p.specialFlag = true;
    p.volume = 1.23456;
    EXPECT_EQ(V::quantityText(p), QStringLiteral("1.2346"));
    QList<TradePositionNodeData> rates{position(7, 1, 1, 1), position(9, 1, 1, 1)};
    EXPECT_TRUE(V::allRatesKnown(rates));
    rates[1].exchangeRate = 0;
    EXPECT_FALSE(V::allRatesKnown(rates));
}

} // namespace
