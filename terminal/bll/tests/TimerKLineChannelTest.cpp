#include "FakeQuoteCentre.h"
#include "SeriesTexts.h"

#include <SarvikBLL/TimerKLineChannel.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TimerKLineSendData today(const QString& code, int exchange, int days = 1)
{
    TimerKLineSendData r;
    r.code = code;
    r.exchange = exchange;
    r.dayCount = days;
    return r;
}

Market::QuoteDef::TimeLine minutePoint(int minute, double price, std::int64_t volume)
{
    Market::QuoteDef::TimeLine p;
    p.date = 20240528;
    p.time = (930 + minute) * 100000;
    p.price = price;
    p.avgPrice = price;
    p.volume = volume;
    p.highPrice = 11;
    p.lowPrice = 9;
    return p;
}

TEST(TimerKLineChannel, SubscriptionsStayBalanced)
{
    struct Case {
        const char* what;
        std::function<void(TimerKLineChannel&)> run;
    };
    const Case cases[] = {
        {"switch then destroy", [](TimerKLineChannel& c) { c.asynGetAllTime(today("600000", 5)); }},
        {"switch twice with minute lines", [](TimerKLineChannel& c) {
             c.asynGetAllTime(today("600000", 5));
             c.asynGetAllKLine(today("600000", 5));
             c.asynGetAllKLine(today("600000", 5));
             c.asynGetAllTime(today("00700", 7));
             c.asynGetAllKLine(today("00700", 7));
         }},
        {"unsubscribe both, twice", [](TimerKLineChannel& c) {
             c.asynGetAllTime(today("600000", 5));
             c.asynGetAllKLine(today("600000", 5));
             c.unSubStockData(today("600000", 5), true, true);
             c.unSubStockData(today("600000", 5), true, true);
         }},
        {"unsubscribe the time-share only", [](TimerKLineChannel& c) {
             c.asynGetAllTime(today("600000", 5));
             c.asynGetAllKLine(today("600000", 5));
             c.unSubStockData(today("600000", 5), true, false);
         }},
        {"unknown stock", [](TimerKLineChannel& c) {
             c.asynGetAllTime(today("NOPE", 5));
             c.asynGetAllKLine(today("NOPE", 5));
         }},
        {"another stock's requests", [](TimerKLineChannel& c) {
             c.asynGetAllTime(today("600000", 5));
             c.asynGetAllKLine(today("00700", 7));
             c.unSubStockData(today("00700", 7), true, true);
         }},
    };
    for (const Case& c : cases) {
        FakeQuoteCentre centre;
        centre.addInstrument("600000", 5);
        centre.addInstrument("00700", 7);
        {
            TimerKLineChannel channel(nullptr, &centre);
            c.run(channel);
        }
        QCoreApplication::processEvents();
        std::string why;
        EXPECT_TRUE(centre.balanced(&why)) << c.what << ": " << why;
    }
}

TEST(TimerKLineChannel, SeriesTooltipsAndPushes)
{
    SeriesTexts texts;
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10, 2);
    centre.addInstrument("00700", 7, 10, 3);
    centre.points["5.600000"] = {minutePoint(0, 10.5, 150), minutePoint(1, 9.5, 250)};
    centre.points["7.00700"] = {};
    TimerKLineChannel channel(nullptr, &centre);
    channel.setTimerChannelType(false);
    channel.asynGetAllTime(today("600000", 5));

    TimerKLineChannel::SeriesMap series;
    bool empty = true;
    double preClose = 0;
    channel.getTimerData(today("600000", 5), series, empty, preClose);
    EXPECT_FALSE(empty);
    EXPECT_EQ(preClose, 10);
    ASSERT_EQ(series.size(), 2);
    const auto prices = series.value(series.firstKey().isMain ? series.firstKey() : series.lastKey());
    ASSERT_EQ(prices.size(), 2);
    const auto& tip = prices.first().tooltip.values;
    ASSERT_EQ(tip.size(), 7);
    EXPECT_TRUE(tip[5].value.startsWith(QLatin1String("1"))) << tip[5].value.toStdString();  // 150 / 100 → 1
    EXPECT_EQ(tip[1].color, tip[3].color);

    QList<MapTargetData> targets;
    channel.getTarget(today("600000", 5), targets);
    ASSERT_EQ(targets.size(), 1);
    QList<MapTargetData> other;
    channel.getTargetOther(today("00700", 7), TargetMA, other);
    EXPECT_TRUE(other.isEmpty());

    QSignalSpy changed(&channel, &TimerKLineChannel::sendTimerDataChanged);
    FakeQuoteCentre::onProducerThread([&] { centre.sigTimeLineChanged(Utility::convertKey("600000", 6)); });
    EXPECT_EQ(changed.count(), 0);
    FakeQuoteCentre::onProducerThread([&] { centre.sigTimeLineChanged(Utility::convertKey("600000", 5)); });
    EXPECT_EQ(changed.count(), 1);

    // An empty day: the price series stored empty with both extremes 0.
    channel.asynGetAllTime(today("00700", 7));
    TimerKLineChannel::SeriesMap none;
    channel.getTimerData(today("00700", 7), none, empty, preClose);
    EXPECT_TRUE(empty);
    for (auto it = none.begin(); it != none.end(); ++it) {
        EXPECT_TRUE(it.value().isEmpty());
        EXPECT_EQ(it.key().max, 0);
        EXPECT_EQ(it.key().min, 0);
    }
    channel.unSubStockData(today("00700", 7), true, true);
}

} // namespace
