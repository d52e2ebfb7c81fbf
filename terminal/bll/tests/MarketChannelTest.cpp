#include "FakeQuoteCentre.h"

#include <SarvikBLL/MarketChannel.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

ExtQuote listQuote(FakeQuoteCentre& centre, const QString& code, double last, double preClose)
{
    ExtQuote q;
    centre.addInstrument(code, 7, 8.0, 3);
    centre.getQuote(Utility::convertKey(code, 7), q);
    q.tick.last = last;
    q.tick.preClose = preClose;
    return q;
}

TEST(MarketChannel, ColumnsAndOrders)
{
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 1}, {13, 14}, {14, 21}, {15, 7}, {99, 7}};
    for (const auto& c : cases) EXPECT_EQ(MarketChannel::columnToSort(c.first, 7), c.second) << c.first;
    EXPECT_EQ(MarketChannel::orderToDirect(Qt::DescendingOrder), 2);
    EXPECT_EQ(MarketChannel::orderToDirect(Qt::AscendingOrder), 1);
}

TEST(MarketChannel, RowsFromSnapshots)
{
    FakeQuoteCentre centre;
    struct Case {
        double last, preClose, totalValue, netAssets, floatValue;
        int bidLevels;
        double change, rate, totalShares, pb;
    };
    const Case cases[] = {
        {0, 10, 1000, 50, 500, 0, 0, 0, 0, 20},
        {11, 10, 1100, 0, 550, 1, 1, 0.1, 100, 0},
        {11, 0, 1100, 10, 550, 1, 3, 0.375, 100, 110},  // the record's previous close (8)
        {-2, 10, 100, 10, 0, 1, -12, -1.2, -50, 10},
    };
    for (const Case& c : cases) {
        ExtQuote q = listQuote(centre, "00700", c.last, c.preClose);
        q.tick.totalValue = c.totalValue;
        q.tick.netAssets = c.netAssets;
        q.tick.floatValue = c.floatValue;
        q.tick.bidLevelCount = c.bidLevels;
        q.tick.bidLevels[0] = {9.9, 5000000000LL, 1};
        q.tick.volume = 9000000000LL;
        SarvikQuoteTableData row;
        MarketChannel::fillQuoteTableData(q, row);
        EXPECT_DOUBLE_EQ(row.change, c.change) << c.last;
        EXPECT_DOUBLE_EQ(row.changeRate, c.rate) << c.last;
        EXPECT_DOUBLE_EQ(row.totalShares, c.totalShares) << c.last;
        EXPECT_DOUBLE_EQ(row.pbRatio, c.pb) << c.last;
        EXPECT_EQ(row.bidPrice, c.bidLevels ? 9.9 : 0.0);
        EXPECT_EQ(row.askPrice, 0.0);
        EXPECT_EQ(row.bidVolume, c.bidLevels ? std::numeric_limits<int>::max() : 0) << "a volume past an int";
        EXPECT_EQ(row.volume, 9000000000LL);
        EXPECT_EQ(row.code, "00700");
        EXPECT_EQ(row.decimals, 3);
    }
}

TEST(MarketChannel, WatchListSortIsAStrictWeakOrderOverTies)
{
    std::vector<SarvikQuoteTableData> rows(6);
    const double prices[] = {3, 1, 3, 0, 2, 1};
    for (int i = 0; i < 6; ++i) {
        rows[i].lastPrice = prices[i];
        rows[i].code = QString::number(i % 3);
        rows[i].volume = std::int64_t(i % 2) << 40;
    }
    for (int column = 0; column <= 15; ++column) {
        for (const auto& a : rows) {
            EXPECT_FALSE(MarketChannel::compareQuoteRows(a, a, column)) << column;
            for (const auto& b : rows) {
                if (MarketChannel::compareQuoteRows(a, b, column)) {
                    EXPECT_FALSE(MarketChannel::compareQuoteRows(b, a, column));
                }
                for (const auto& c : rows)
                    if (MarketChannel::compareQuoteRows(a, b, column) && MarketChannel::compareQuoteRows(b, c, column)) {
                        EXPECT_TRUE(MarketChannel::compareQuoteRows(a, c, column)) << column;
                    }
            }
        }
    }

    FakeQuoteCentre centre;
    MarketChannel channel(&centre);
    QSignalSpy self(&channel, &MarketChannel::sigOptionQuote);
    QSignalSpy market(&channel, &MarketChannel::sigMarketQuote);
    channel.slotSetActive(false);
    channel.slotSelfsort(2, 0, 20, Market::Quote::HKEX, Qt::DescendingOrder);
    ASSERT_EQ(centre.selfSortRequests.size(), 1u);
    EXPECT_EQ(std::get<2>(centre.selfSortRequests[0]), 3);
    EXPECT_EQ(std::get<3>(centre.selfSortRequests[0]), 2);
    std::vector<ExtQuote> quotes = {listQuote(centre, "A", 1, 1), listQuote(centre, "B", 3, 1), listQuote(centre, "C", 2, 1)};
    FakeQuoteCentre::onProducerThread([&] { centre.sigWatchList(quotes); });
    FakeQuoteCentre::onProducerThread([&] { centre.sigBlockList(quotes); });  // not in market mode
    EXPECT_EQ(market.count(), 0);
    ASSERT_EQ(self.count(), 1);
    const auto sorted = self.takeFirst().at(3).value<QList<SarvikQuoteTableDataPtr>>();
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0]->code, "B");
    EXPECT_EQ(sorted[2]->code, "A");
}

TEST(MarketChannel, ModesAndActivation)
{
    FakeQuoteCentre centre;
    MarketChannel channel(&centre);
    QSignalSpy market(&channel, &MarketChannel::sigMarketQuote);
    std::vector<Market::Quote::InstrumentKey> keys;
    channel.setCurrentBlock("HKMainBoard", 13, Qt::AscendingOrder, 0, 30, keys);
    EXPECT_TRUE(centre.snapListRequests.empty());  // no mode yet
    channel.slotSetActive(true);
    channel.setCurrentBlock("HKMainBoard", 13, Qt::AscendingOrder, 0, 30, keys);
    ASSERT_EQ(centre.snapListRequests.size(), 1u);
    EXPECT_EQ(std::get<1>(centre.snapListRequests[0]), 14);
    channel.setCurrentBlock("", 1, Qt::AscendingOrder, 0, 30, keys);
    EXPECT_EQ(centre.snapListRequests.size(), 1u);

    std::vector<ExtQuote> none;
    FakeQuoteCentre::onProducerThread([&] { centre.sigBlockList(none); });
    EXPECT_EQ(market.count(), 1);  // an empty page is sent as well

    channel.setMarketActive(true);
    channel.setMarketActive(true);  // the same value again does nothing
    channel.setMarketActive(false);
    EXPECT_EQ(centre.unGetSnapListCalls, 1);
    // A page left builds no rows from the lists other pages keep pushing, until it is back.
    FakeQuoteCentre::onProducerThread([&] { centre.sigBlockList(none); });
    EXPECT_EQ(market.count(), 1);
    channel.setMarketActive(true);
    FakeQuoteCentre::onProducerThread([&] { centre.sigBlockList(none); });
    EXPECT_EQ(market.count(), 2);
    channel.setMarketActive(false);
    EXPECT_EQ(centre.unGetSnapListCalls, 2);
    channel.slotSetActive(false);  // leaving market mode cancels its list
    EXPECT_EQ(centre.unGetSnapListCalls, 3);
    channel.slotSetActive(true);
    EXPECT_EQ(centre.unGetBlockOptionCalls, 1);
    channel.slotSelfupdated();
    EXPECT_TRUE(centre.selfUpdated);
}

} // namespace
