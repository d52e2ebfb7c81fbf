#include "FakeQuoteCentre.h"

#include <SarvikBLL/DealDetailChannel.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <QtTest/QTest>

#include <atomic>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

Market::QuoteDef::Transaction deal(int order, double price, char tag, std::int64_t volume = 100)
{
    Market::QuoteDef::Transaction d;
    d.order = order;
    d.date = 20240528;
    d.time = 93005123;
    d.price = price;
    d.quantity = volume;
    d.tag = tag;
    return d;
}

TEST(DealDetailChannel, SubscriptionsStayBalanced)
{
    struct Case {
        const char* what;
        std::function<void(DealDetailChannel&)> run;
    };
    const Case cases[] = {
        {"subscribe then destroy", [](DealDetailChannel& c) { c.subDealStock("600000", 5, DEAL_TRANSACTION); }},
        {"switch stock", [](DealDetailChannel& c) {
             c.subDealStock("600000", 5, DEAL_TRANSACTION);
             c.subDealStock("00700", 7, DEAL_TIMER);
         }},
        {"resubscribe twice", [](DealDetailChannel& c) {
             c.subDealStock("600000", 5, DEAL_TRANSACTION);
             c.reSubstock();
             c.reSubstock();
         }},
        {"unsubscribe twice then destroy", [](DealDetailChannel& c) {
             c.subDealStock("600000", 5, DEAL_TRANSACTION);
             c.unsubDealStock();
             c.unsubDealStock();
         }},
        {"unknown stock", [](DealDetailChannel& c) { c.subDealStock("NOPE", 5, DEAL_TRANSACTION); }},
        {"kind without deals", [](DealDetailChannel& c) { c.subDealStock("600000", 5, DEAL_TYPE(2)); }},
        {"empty code", [](DealDetailChannel& c) {
             c.subDealStock("", 5, DEAL_TRANSACTION);
             c.reSubstock();
         }},
    };
    for (const Case& c : cases) {
        FakeQuoteCentre centre;
        centre.addInstrument("600000", 5);
        centre.addInstrument("00700", 7);
        {
            DealDetailChannel channel(DEAL_TRANSACTION, nullptr, &centre);
            c.run(channel);
        }
        std::string why;
        EXPECT_TRUE(centre.balanced(&why)) << c.what << ": " << why;
    }
}

TEST(DealDetailChannel, CountsFollowTheCentreAndMarketClears)
{
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5);
    centre.deals["5.600000"] = {deal(1, 10, 'B'), deal(2, 10, 'S')};
    DealDetailChannel channel(DEAL_TRANSACTION, nullptr, &centre);
    QSignalSpy changed(&channel, &DealDetailChannel::dealChanged);
    channel.subDealStock("600000", 5, DEAL_TRANSACTION);
    EXPECT_EQ(channel.getTotalNum(), 2);
    FakeQuoteCentre::onProducerThread([&] { centre.sigTransactionCount(Utility::convertKey("600000", 5), 7); });
    FakeQuoteCentre::onProducerThread([&] { centre.sigTransactionCount(Utility::convertKey("600001", 5), 9); });
    EXPECT_EQ(channel.getTotalNum(), 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, 5000)) << "the change is announced";
    QTest::qWait(150); // past the interval: nothing more is owed
    const int announced = changed.count();
    FakeQuoteCentre::onProducerThread([&] { centre.sigDataRefresh(6); });  // Hong Kong: not ours
    QTest::qWait(150);
    EXPECT_EQ(changed.count(), announced);
    EXPECT_EQ(channel.getTotalNum(), 7);
    FakeQuoteCentre::onProducerThread([&] { centre.sigDataRefresh(5); });
    EXPECT_EQ(channel.getTotalNum(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() == announced + 1; }, 5000));
}

TEST(DealDetailChannel, AStreamOfChangesIsAnnouncedOnceAnIntervalEndingOnTheLastCount)
{
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5);
    DealDetailChannel channel(DEAL_TRANSACTION, nullptr, &centre);
    // Far longer than the test's own steps take, so that no load ends it early.
    channel.setAnnounceInterval(800);
    std::vector<int> counts;
    QObject::connect(&channel, &DealDetailChannel::dealChanged, [&] { counts.push_back(channel.getTotalNum()); });
    channel.subDealStock("600000", 5, DEAL_TRANSACTION);
    const auto key = Utility::convertKey("600000", 5);
    FakeQuoteCentre::onProducerThread([&] { centre.sigTransactionCount(key, 1); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !counts.empty(); }, 5000)) << "the first change after a quiet spell";
    EXPECT_EQ(counts.back(), 1);
    const std::size_t first = counts.size();
    for (int n = 2; n <= 60; ++n) {
        FakeQuoteCentre::onProducerThread([&] { centre.sigTransactionCount(key, n); });
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counts.size(), first) << "changes within the interval wait for its end";
    ASSERT_TRUE(QTest::qWaitFor([&] { return counts.size() == first + 1; }, 5000));
    EXPECT_EQ(counts.back(), 60) << "once, with the last count";
    QTest::qWait(900);
    EXPECT_EQ(counts.size(), first + 1) << "nothing more was owed";
}

// The page deletes its channel on the GUI thread once the channel's own thread has ended; an
// announcement still waiting then must not leave a timer that Qt stops from the wrong thread.
TEST(DealDetailChannel, DeletedAfterItsThreadEndedWithAnAnnouncementWaitingItWarnsOfNothing)
{
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5);
    auto* channel = new DealDetailChannel(DEAL_TRANSACTION, nullptr, &centre);
    channel->setAnnounceInterval(60000);
    std::atomic<int> announced{0};
    QObject::connect(channel, &DealDetailChannel::dealChanged, [&] { ++announced; });
    QThread thread;
    channel->moveToThread(&thread);
    thread.start();
    auto onChannelThread = [&](const std::function<void()>& f) {
        QMetaObject::invokeMethod(channel, f, Qt::BlockingQueuedConnection);
    };
    onChannelThread([&] { channel->subDealStock("600000", 5, DEAL_TRANSACTION); });
    const auto key = Utility::convertKey("600000", 5);
    FakeQuoteCentre::onProducerThread([&] { centre.sigTransactionCount(key, 1); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced > 0; }, 5000));
    FakeQuoteCentre::onProducerThread([&] { centre.sigTransactionCount(key, 2); });
    onChannelThread([] {}); // the second change has reached the channel and waits
    EXPECT_EQ(announced, 1);
    thread.quit();
    ASSERT_TRUE(thread.wait(10000));

    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        warnings << m;
    });
    delete channel;
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(DealDetailChannel, TickRowsByTagPrecisionAndColour)
{
    Utility::setRedisUp(true);
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10.0, 2);
    centre.addInstrument("AAPL", 9, 1.5, 3);
    centre.deals["5.600000"] = {deal(1, 10.004, 'B', 12345), deal(2, 10.2, 'S'), deal(-1, 9.5, 'E'), deal(4, 10, 'A'),
                                deal(5, 10, 'X')};
    centre.deals["9.AAPL"] = {deal(1, 1.2346, 'B'), deal(2, 0.5, 'S')};
    DealDetailChannel channel(DEAL_TRANSACTION, nullptr, &centre);
    QSignalSpy page(&channel, &DealDetailChannel::dealDatacompleted);
    QSignalSpy full(&channel, &DealDetailChannel::dealDatacompletedFullScreen);

    channel.subDealStock("600000", 5, DEAL_TRANSACTION);
    channel.getDealData(-1, 50, false);
    ASSERT_EQ(page.count(), 1);
    const auto rows = page.takeFirst().at(0).value<QVector<ShowData>>();
    ASSERT_EQ(rows.size(), 5);
    struct Expect {
        int direction;
        const char* text;
        int color;
        bool valid;
        const char* price;
    };
    const Expect expected[] = {{1, "B", 0, true, "10.00"}, {2, "S", 1, true, "10.20"}, {3, "E", 2, false, "9.50"},
                               {0, "", 0, true, "10.00"},  {0, "X", 0, true, "10.00"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].direction, expected[i].direction) << i;
        EXPECT_EQ(rows[i].directionText, expected[i].text) << i;
        EXPECT_EQ(rows[i].color, expected[i].color) << i;
        EXPECT_EQ(rows[i].valid, expected[i].valid) << i;
        EXPECT_EQ(rows[i].priceText, expected[i].price) << i;
        EXPECT_EQ(rows[i].align, 4);
    }
    EXPECT_EQ(rows[0].timeText, "09:30:05");
    EXPECT_EQ(rows[0].volumeText, Utility::valumeToString(Market::Quote::SSE, 12345));

    // US: the deal's own price decides 3 or 4 decimals.
    channel.subDealStock("AAPL", 9, DEAL_TRANSACTION);
    channel.getDealData(0, 10, true);
    ASSERT_EQ(full.count(), 1);
    const auto us = full.takeFirst().at(0).value<QVector<ShowData>>();
    ASSERT_EQ(us.size(), 2);
    EXPECT_EQ(us[0].priceText, "1.235");
    EXPECT_EQ(us[1].priceText, "0.5000");

    DealDetailChannel other(DEAL_TYPE(2), nullptr, &centre);
    QSignalSpy none(&other, &DealDetailChannel::dealDatacompleted);
    other.getDealData(0, 10, false);
    ASSERT_EQ(none.count(), 1);
    EXPECT_TRUE(none.takeFirst().at(0).value<QVector<ShowData>>().isEmpty());
}

TEST(DealDetailChannel, TimeShareRowsBySide)
{
    Utility::setRedisUp(false);
    FakeQuoteCentre centre;
    centre.addInstrument("AAPL", 9, 100.0, 3);
    Market::QuoteDef::TimeSharingTrade buy{1, 20240528, 93100000, 101.0, 500, 2};
    Market::QuoteDef::TimeSharingTrade sell{2, 20240528, 93200000, 99.0, 500, 1};
    Market::QuoteDef::TimeSharingTrade flat{-3, 20240528, 93300000, 100.0, 500, 0};
    centre.timerDeals["9.AAPL"] = {buy, sell, flat};
    DealDetailChannel channel(DEAL_TIMER, nullptr, &centre);
    QSignalSpy page(&channel, &DealDetailChannel::dealDatacompleted);
    channel.subDealStock("AAPL", 9, DEAL_TIMER);
    channel.getDealData(-1, 10, false);
    const auto rows = page.takeFirst().at(0).value<QVector<ShowData>>();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].directionText, "B");
    EXPECT_EQ(rows[1].directionText, "S");
    EXPECT_EQ(rows[2].directionText, "E");
    EXPECT_EQ(rows[0].priceText, "101.0000");  // a page precision of 4 for US stocks
    EXPECT_EQ(rows[0].timeText, "09:31");
    EXPECT_EQ(rows[0].color, 2);  // rising is green without the red-rising convention
    EXPECT_EQ(rows[1].color, 1);
    EXPECT_FALSE(rows[2].valid);
    EXPECT_TRUE(rows[2].pushed);
    Utility::setRedisUp(true);
}

} // namespace
