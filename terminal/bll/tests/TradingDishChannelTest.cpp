#include "DataCenterFixture.h"

#include <SarvikBLL/datacenter/TradingDishChannel.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class TradingDishChannelTest : public DataCenterFixture {
protected:
    void SetUp() override
    {
        DataCenterFixture::SetUp();
        files.serveAll(web, "/files/", {32, 33, 34, 36, 37, 6});
        configure({32, 33, 34, 36, 37, 6});
        centre->downFile(false);
    }
    static ExtQuote quote(const Market::Quote::InstrumentKey& k, double last, std::int64_t volume, int depth = 0)
    {
        ExtQuote q;
        q.tick.key = k;
        q.tick.last = last;
        q.tick.preClose = 10.0;
        q.tick.high = 11.0;
        q.tick.low = 9.0;
        q.tick.volume = volume;
        q.tick.tradingPhase = 2;
        q.tick.bookDepth = depth;
        for (int i = 0; i < 10; ++i) {
            q.tick.bidLevels[i] = TickLevel{10.0 - 0.01 * (i + 1), 100 * (i + 1), i + 1};
            q.tick.askLevels[i] = TickLevel{10.0 + 0.01 * (i + 1), 100 * (i + 1), i + 1};
        }
        return q;
    }
    int held()
    {
        int n = 0;
        for (const auto& kind : centre->subscriptions())
            for (const auto& e : kind.second) n += e.subscriberCount;
        return n;
    }
};

} // namespace

TEST_F(TradingDishChannelTest, ShowsItsInstrumentOnlyAndKeepsItsSubscriptionsBalanced)
{
    const auto sh = key(Market::Quote::SSE, "600000"), hk = key(Market::Quote::HKEX, "00001");
    {
        TradingDishChannel channel(centre);
        QSignalSpy last(&channel, &TradingDishChannel::sigLastTick);
        QSignalSpy book(&channel, &TradingDishChannel::sigTick);
        QSignalSpy mini(&channel, &TradingDishChannel::sigMiniTick);
        channel.slotStockChanged(sh, true);
        EXPECT_EQ(held(), 2); // snapshot and book
        channel.onTickDataRecieved(quote(hk, 12.0, 5)); // another instrument
        EXPECT_EQ(last.count() + book.count() + mini.count(), 0);

        channel.onTickDataRecieved(quote(sh, 10.5, 123456));
        ASSERT_EQ(last.count(), 1);
        EXPECT_EQ(last.at(0).at(0).value<SimulationTradeLastPrice>().price, "10.50");
        ASSERT_EQ(mini.count(), 1);
        const auto summary = mini.at(0).at(1).value<QList<MiniTickModel>>();
        ASSERT_EQ(summary.size(), 3);
        EXPECT_TRUE(summary[2].value.startsWith("1234")) << summary[2].value.toStdString();

        // The first book after a change is shown even in the state later books are skipped in.
        ExtQuote b = quote(sh, 10.5, 1, 10);
        b.tick.timeStatus = '5';
        channel.onTickDataRecieved(b);
        channel.onTickDataRecieved(b);
        ASSERT_EQ(book.count(), 1);
        const auto rows = book.at(0).at(0).value<SimulationTradeSellBuyStruct>();
        EXPECT_EQ(rows.buy.size(), 5);
        EXPECT_EQ(book.at(0).at(1).value<Market::Quote::InstrumentKey>(), sh); // the key travels by value

        // Clearing the instrument: placeholders once, the old subscriptions given back.
        channel.slotStockChanged(Market::Quote::InstrumentKey(), true);
        EXPECT_EQ(held(), 0);
        EXPECT_EQ(last.last().at(0).value<SimulationTradeLastPrice>().price, "--");
        channel.slotStockChanged(hk, true);
        channel.slotSubsnap(true); // already held: nothing more
        EXPECT_EQ(held(), 2);
    }
    EXPECT_EQ(held(), 0);
}

TEST_F(TradingDishChannelTest, UsBookWithoutRightsShowsNoLevels)
{
    const auto us = key(Market::Quote::NASDAQ, "AAPL");
    TradingDishChannel channel(centre);
    QSignalSpy book(&channel, &TradingDishChannel::sigTick);
    channel.slotStockChanged(us, false);
    EXPECT_EQ(held(), 0);
    channel.onTickDataRecieved(quote(us, 100, 1, 5));
    ASSERT_EQ(book.count(), 1);
    EXPECT_TRUE(book.at(0).at(0).value<SimulationTradeSellBuyStruct>().sell.isEmpty());
}

// The ticket paces its books: a stream within the interval is handed on once, at its end, with
// the latest book; the first book after a quiet spell and the first of another instrument go at
// once.
TEST_F(TradingDishChannelTest, PacedBooksWithinTheIntervalAreHandedOnOnceWithTheLatest)
{
    const auto sh = key(Market::Quote::SSE, "600000"), sz = key(Market::Quote::SZSE, "000001");
    TradingDishChannel channel(centre);
    channel.setBookInterval(1500); // far longer than the test's own steps take, under any load
    QSignalSpy book(&channel, &TradingDishChannel::sigTick);
    channel.slotStockChanged(sh, true);
    auto bid = [&](int i) { return book.at(i).at(0).value<SimulationTradeSellBuyStruct>().buy.at(0).price.text; };
    auto withBid = [&](const Market::Quote::InstrumentKey& k, double price) {
        ExtQuote q = quote(k, 10.5, 1, 10);
        q.tick.bidLevels[0].price = price;
        return q;
    };
    channel.onTickDataRecieved(withBid(sh, 10.01));
    EXPECT_EQ(book.count(), 0) << "handed on from the channel's thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return book.count() == 1; }, 5000)) << "the first at once";
    EXPECT_EQ(bid(0), QStringLiteral("10.01"));
    for (int i = 2; i <= 30; ++i) {
        channel.onTickDataRecieved(withBid(sh, 10 + 0.01 * i));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(book.count(), 1) << "books within the interval wait for its end";
    ASSERT_TRUE(QTest::qWaitFor([&] { return book.count() == 2; }, 5000));
    EXPECT_EQ(bid(1), QStringLiteral("10.30")) << "once, with the latest";

    channel.slotStockChanged(sz, true);
    channel.onTickDataRecieved(withBid(sz, 8.88));
    channel.onTickDataRecieved(withBid(sh, 9.99)); // the previous instrument's, late: not in its place
    ASSERT_TRUE(QTest::qWaitFor([&] { return book.count() >= 3; }, 1000)) << "another instrument's first at once";
    EXPECT_EQ(book.at(2).at(1).value<Market::Quote::InstrumentKey>(), sz);
    EXPECT_EQ(bid(2), QStringLiteral("8.88"));
    QTest::qWait(300);
    EXPECT_EQ(book.count(), 3) << "nothing more was owed";
    channel.slotStockChanged(Market::Quote::InstrumentKey(), true);
}
