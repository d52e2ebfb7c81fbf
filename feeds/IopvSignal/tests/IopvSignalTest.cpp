#include <QV/feeds/IopvSignal/IopvSignal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// A basket as an outside caller lays it out: a table of component pointers whose walk
// starts at firstIndex and then follows the next links.
struct Basket {
    std::deque<IopvComponent> items;
    std::vector<IopvComponent*> table;
    IopvBasket basket{};

    IopvComponent& add(int kind, int mode, double b1, double s1, double b2, double s2, double fixed = 0)
    {
        IopvComponent c;
        std::memset(&c, 0xA5, sizeof c); // the caller's fields hold anything
        c.next = nullptr;
        c.kind = kind;
        c.mode = mode;
        c.fixedAmount = fixed;
        c.buyValue1 = b1;
        c.sellValue1 = s1;
        c.buyValue2 = b2;
        c.sellValue2 = s2;
        items.push_back(c);
        if (items.size() > 1)
            items[items.size() - 2].next = &items.back();
        return items.back();
    }
    const IopvBasket* get()
    {
        // An unrelated entry before the walk's start must not be read.
        static IopvComponent poison = [] {
            IopvComponent p{};
            p.kind = 0;
            p.buyValue1 = p.sellValue1 = p.buyValue2 = p.sellValue2 = 1e9;
            return p;
        }();
        table = {&poison, items.empty() ? nullptr : &items.front()};
        basket.firstIndex = 1;
        basket.componentCount = static_cast<int32_t>(items.size());
        basket.components = table.data();
        return &basket;
    }
};

IopvEtfValues etfValues(double b1, double s1, double b2, double s2)
{
    IopvEtfValues v{};
    v.etfBuyValue1 = b1;
    v.etfSellValue1 = s1;
    v.etfBuyValue2 = b2;
    v.etfSellValue2 = s2;
    return v;
}

EtfIopvRecord record(int unitShares, int feeTrades, double cash, double reference = 0, double maxCashRatio = 1)
{
    EtfIopvRecord r;
    std::memset(&r, 0x7F, sizeof r); // stale results must all be overwritten
    r.unitShares = unitShares;
    r.feeTradeCount = feeTrades;
    r.referenceValue = reference;
    r.maxCashRatio = maxCashRatio;
    r.cashComponent = cash;
    return r;
}

IopvThresholds thresholds(double p1, double p2, double d1, double d2, int allowNegative = 0)
{
    IopvThresholds t{};
    t.allowNegative = allowNegative;
    t.premiumThreshold1 = p1;
    t.premiumThreshold2 = p2;
    t.discountThreshold1 = d1;
    t.discountThreshold2 = d2;
    return t;
}

} // namespace

TEST(IopvSignal, SumsFeesRatesAndPerShareValuesFollowTheWrittenOrder)
{
    Basket b;
    b.add(0, 0, 1000, 990, 1010, 980);      // stock, fixed
    b.add(1, 2, 500, 495, 505, 490);        // stock, not fixed
    b.add(3, 0, 200, 198, 202, 196);        // special
    b.add(2, 1, 7, 7, 7, 7, 300);           // cash-like, fixed amount
    b.add(4, 0, 0, 0, 40, 60, 999);         // cash-like, midpoint of the second valuations
    b.add(5, 0, 1e6, 1e6, 1e6, 1e6);        // ignored
    b.add(-1, 0, 1e6, 1e6, 1e6, 1e6);       // ignored
    IopvFees fees{0.0003, 0.001, 0.0002, 5, 6, 0.002, 0.003};
    IopvEtfValues etf = etfValues(2100, 2090, 2110, 2080);
    IopvThresholds th = thresholds(-1, -1, -1, -1);
    EtfIopvRecord r = record(1000, 2, 50);

    calcIopvPrecise(b.get(), &etf, &fees, &th, &r);

    EXPECT_EQ(r.stockBuyValue1, 1500);
    EXPECT_EQ(r.stockSellValue1, 1485);
    EXPECT_EQ(r.stockBuyValue2, 1515);
    EXPECT_EQ(r.stockSellValue2, 1470);
    EXPECT_EQ(r.fixedStockBuyValue, 1000);
    EXPECT_EQ(r.specialBuyValue1, 200);
    EXPECT_EQ(r.specialSellValue1, 198);
    EXPECT_EQ(r.specialBuyValue2, 202);
    EXPECT_EQ(r.specialSellValue2, 196);
    EXPECT_EQ(r.cashLikeValue, 350);
    EXPECT_EQ(r.basketBuyValue1, 200.0 + 1500 + 350 + 50);
    EXPECT_EQ(r.basketSellValue1, 198.0 + 1485 + 350 + 50);
    EXPECT_EQ(r.basketBuyValue2, 202.0 + 1515 + 350 + 50);
    EXPECT_EQ(r.basketSellValue2, 196.0 + 1470 + 350 + 50);

    const double d1 = 2.0 * 6 + 0.0003 * 2100 + 0.0003 * 1485.0 + 0.001 * 1485.0 + 0.0002 * 1485.0 + 198.0 * 0.003;
    const double p1 = 0.0003 * 1500.0 + 2090 * 0.0003 + 0.002 * 200.0 + 0.0002 * 1500.0 + 2.0 * 5;
    const double d2 = 2.0 * 6 + 0.0003 * 2110 + 0.0003 * 1470.0 + 0.001 * 1470.0 + 0.0002 * 1470.0 + 196.0 * 0.003;
    const double p2 = 0.0003 * 1515.0 + 2080 * 0.0003 + 0.002 * 202.0 + 0.0002 * 1515.0 + 2.0 * 5;
    EXPECT_EQ(r.discountCost1, d1);
    EXPECT_EQ(r.premiumCost1, p1);
    EXPECT_EQ(r.discountCost2, d2);
    EXPECT_EQ(r.premiumCost2, p2);
    EXPECT_EQ(r.discountRate1, (r.basketSellValue1 - 2100 - d1) / r.basketSellValue1);
    EXPECT_EQ(r.premiumRate1, (2090 - p1 - r.basketBuyValue1) / r.basketBuyValue1);
    EXPECT_EQ(r.discountRate2, (r.basketSellValue2 - 2110 - d2) / r.basketSellValue2);
    EXPECT_EQ(r.premiumRate2, (2080 - p2 - r.basketBuyValue2) / r.basketBuyValue2);

    EXPECT_EQ(r.buyIopv1, r.basketBuyValue1 / 1000);
    EXPECT_EQ(r.sellIopv1, r.basketSellValue1 / 1000);
    EXPECT_EQ(r.buyIopv2, r.basketBuyValue2 / 1000);
    EXPECT_EQ(r.sellIopv2, r.basketSellValue2 / 1000);
    EXPECT_EQ(r.etfBuyValue1, 2100);
    EXPECT_EQ(r.etfSellValue1, 2090);
    EXPECT_EQ(r.etfBuyValue2, 2110);
    EXPECT_EQ(r.etfSellValue2, 2080);
    EXPECT_EQ(r.etfBuyPrice1, 2.1);
    EXPECT_EQ(r.etfSellPrice1, 2.09);
    EXPECT_EQ(r.etfBuyPrice2, 2.11);
    EXPECT_EQ(r.etfSellPrice2, 2.08);
    // Both rates are negative here and negatives are not allowed.
    EXPECT_EQ(r.discountSignal, 0);
    EXPECT_EQ(r.premiumSignal, 0);
}

TEST(IopvSignal, EmptyBasketValuesAreTheCashComponent)
{
    for (int32_t count : {0, 3}) {
        Basket b;
        const IopvBasket* basket = b.get();
        b.basket.componentCount = count;
        if (count == 0)
            b.table[1] = reinterpret_cast<IopvComponent*>(8); // never followed for an empty basket
        IopvFees fees{0.001, 0, 0, 1, 2, 0, 0};
        IopvEtfValues etf = etfValues(100, 90, 100, 90);
        IopvThresholds th = thresholds(0, 0, 0, 0);
        EtfIopvRecord r = record(10, 1, 100);
        calcIopvPrecise(basket, &etf, &fees, &th, &r);
        SCOPED_TRACE(count);
        EXPECT_EQ(r.cashLikeValue, 0);
        EXPECT_EQ(r.stockBuyValue1 + r.stockSellValue2 + r.specialBuyValue2 + r.fixedStockBuyValue, 0);
        EXPECT_EQ(r.basketBuyValue1, 100);
        EXPECT_EQ(r.basketSellValue2, 100);
        EXPECT_EQ(r.discountCost1, 1.0 * 2 + 0.001 * 100);
        EXPECT_EQ(r.discountRate1, (100 - 100 - r.discountCost1) / 100);
        EXPECT_EQ(r.sellIopv1, 10);
    }
}

TEST(IopvSignal, SignalConditions)
{
    // A basket whose only stock can be fixed or not; ETF values chosen per case to set the rates.
    struct Case {
        const char* name;
        int stockMode;
        double etfBuy, etfSell; // same for both valuations
        double cash;            // cashComponent
        double reference, maxCashRatio;
        IopvThresholds th;
        unsigned char discount, premium;
    };
    const Case cases[] = {
        {"discount above thresholds", 0, 900, 900, 0, 0, 1, thresholds(1, 1, 0.05, 0.05), 1, 0},
        {"discount at threshold is not above", 0, 900, 900, 0, 0, 1, thresholds(1, 1, 0.1, 0.05), 0, 0},
        {"second discount rate below", 0, 900, 900, 0, 0, 1, thresholds(1, 1, 0.05, 0.2), 0, 0},
        {"premium above thresholds", 0, 1100, 1100, 0, 500, 0.1, thresholds(0.05, 0.05, 1, 1), 0, 1},
        {"premium without enough fixed stock", 2, 1100, 1100, 0, 500, 0.1, thresholds(0.05, 0.05, 1, 1), 0, 0},
        {"fixed stock must exceed the floor", 0, 1100, 1100, 0, 1000, 0, thresholds(0.05, 0.05, 1, 1), 0, 0},
        {"negative discount not allowed", 0, 1050, 1050, 0, 0, 1, thresholds(1, 1, -0.1, -0.1), 0, 0},
        {"negative discount allowed", 0, 1050, 1050, 0, 0, 1, thresholds(1, 1, -0.1, -0.1, 1), 1, 0},
        {"allowNegative other than 1", 0, 1050, 1050, 0, 0, 1, thresholds(1, 1, -0.1, -0.1, 2), 0, 0},
        {"negative premium allowed", 0, 950, 950, 0, 0, 1, thresholds(-0.1, -0.1, 1, 1, 1), 0, 1},
        {"zero basket: undefined rates", 0, 0, 0, -1000, 0, 1, thresholds(-1e300, -1e300, -1e300, -1e300, 1), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Basket b;
        b.add(0, c.stockMode, 1000, 1000, 1000, 1000);
        IopvFees fees{};
        IopvEtfValues etf = etfValues(c.etfBuy, c.etfSell, c.etfBuy, c.etfSell);
        EtfIopvRecord r = record(100, 1, c.cash, c.reference, c.maxCashRatio);
        calcIopvPrecise(b.get(), &etf, &fees, &c.th, &r);
        EXPECT_EQ(r.discountSignal, c.discount);
        EXPECT_EQ(r.premiumSignal, c.premium);
    }
}

TEST(IopvSignal, ZeroBasketAndZeroUnitSharesFollowIeeeArithmetic)
{
    Basket b;
    b.add(0, 0, 0, 0, 0, 0);
    IopvFees fees{};
    IopvEtfValues etf = etfValues(0, 10, 0, 10);
    IopvThresholds th = thresholds(0, 0, 0, 0, 1);
    EtfIopvRecord r = record(0, 0, 0);
    calcIopvPrecise(b.get(), &etf, &fees, &th, &r);
    EXPECT_TRUE(std::isnan(r.discountRate1)); // 0 / 0
    EXPECT_TRUE(std::isinf(r.premiumRate1));  // 10 / 0
    EXPECT_TRUE(std::isnan(r.buyIopv1));
    EXPECT_TRUE(std::isinf(r.etfSellPrice1));
    EXPECT_EQ(r.discountSignal, 0);
    EXPECT_EQ(r.premiumSignal, 0); // the fixed stock value 0 is not above the floor 0
}
