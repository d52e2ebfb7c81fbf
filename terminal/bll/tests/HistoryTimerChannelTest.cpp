#include "FakeQuoteCentre.h"
#include "SeriesTexts.h"

#include <SarvikBLL/HistoryTimerChannel.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/TimerKLineChannel.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

Market::QuoteDef::TimeLine point(int minute, double price, double avg, std::int64_t volume = 100)
{
    Market::QuoteDef::TimeLine p;
    p.date = 20240520;
    p.time = (930 + minute) * 100000;
    p.price = price;
    p.avgPrice = avg;
    p.volume = volume;
    return p;
}

TimerKLineSendData day(const QString& code, int exchange)
{
    TimerKLineSendData r;
    r.code = code;
    r.exchange = exchange;
    r.dayCount = 1;
    r.flag = true;
    r.day = QDateTime(QDate(2024, 5, 20), QTime());
    return r;
}

TEST(HistoryTimerChannel, SeriesFromThePointsOfTheDay)
{
    SeriesTexts texts;
    Utility::setRedisUp(true);
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10, 2);
    centre.points["5.600000"] = {point(0, 0, 0), point(1, 10.5, 10.2, 300), point(2, 9.8, 10.1), point(3, 10.0, 10.1)};
    centre.timeLinePreClose = 10;
    HistoryTimerChannel channel(nullptr, &centre);
    QSignalSpy taken(&channel, &HistoryTimerChannel::sendAllTimeComplate);
    channel.asynGetAllTime(day("600000", 5));
    EXPECT_EQ(taken.count(), 1);
    EXPECT_EQ(centre.historyLoads, 1);

    QMap<TimerDataKey, QMap<QDateTime, TimerData>> series;
    QList<MapTargetData> targets;
    channel.getTimerInfo(day("600000", 5), series, targets);
    ASSERT_EQ(series.size(), 2);  // price and average
    const TimerDataKey mainKey = series.firstKey().isMain ? series.firstKey() : series.lastKey();
    const auto prices = series.value(mainKey);
    EXPECT_EQ(prices.size(), 4);  // a price of 0 against a base of 10 stays
    EXPECT_DOUBLE_EQ(mainKey.max, 10.5);
    EXPECT_DOUBLE_EQ(mainKey.min, 0);
    const TimerData& up = prices[Utility::IntToQDateTime(20240520, 93100000)];
    ASSERT_EQ(up.tooltip.values.size(), 5);
    EXPECT_EQ(up.tooltip.values[1].color, 1);
    EXPECT_NEAR(up.rate, 0.05, 1e-12);
    ASSERT_EQ(targets.size(), 1);
    const auto volumes = targets[0].getlistData();
    // The first bar against the base, later ones against the bar before.
    EXPECT_EQ(volumes.first().colorType, 2);
    EXPECT_EQ(volumes[Utility::IntToQDateTime(20240520, 93100000)].colorType, 1);
    EXPECT_EQ(volumes[Utility::IntToQDateTime(20240520, 93200000)].colorType, 2);

    // Held points are reused until a push for this instrument marks them stale.
    channel.getTimerInfo(day("600000", 5), series, targets);
    EXPECT_EQ(centre.historyFetches, 1);
    QSignalSpy changed(&channel, &HistoryTimerChannel::sendTimerDataChanged);
    FakeQuoteCentre::onProducerThread([&] { centre.sigTimeLineChanged(Utility::convertKey("600000", 6)); });
    FakeQuoteCentre::onProducerThread([&] { centre.sigTimeLineChanged(Utility::convertKey("600001", 5)); });
    EXPECT_EQ(changed.count(), 0);
    FakeQuoteCentre::onProducerThread([&] { centre.sigTimeLineChanged(Utility::convertKey("600000", 5)); });
    EXPECT_EQ(changed.count(), 1);
    channel.getTimerInfo(day("600000", 5), series, targets);
    EXPECT_EQ(centre.historyFetches, 2);
    EXPECT_TRUE(centre.balanced());
}

TEST(HistoryTimerChannel, BaseZeroAndNoAverage)
{
    SeriesTexts texts;
    struct Case {
        double base;
        bool average;
        int seriesCount;
        int prices;
        int tooltipValues;
    };
    for (const Case& c : {Case{0, true, 1, 2, 5}, Case{10, false, 1, 3, 4}, Case{10, true, 2, 3, 5}}) {
        FakeQuoteCentre centre;
        centre.addInstrument("00700", 7, 10, 3);
        centre.points["7.00700"] = {point(0, 0, 0), point(1, 10.5, 10.2), point(2, 9.8, 10.1)};
        centre.timeLinePreClose = c.base;
        centre.timeLineHasAverage = c.average;
        HistoryTimerChannel channel(nullptr, &centre);
        channel.asynGetAllTime(day("00700", 7));
        QMap<TimerDataKey, QMap<QDateTime, TimerData>> series;
        QList<MapTargetData> targets;
        channel.getTimerInfo(day("00700", 7), series, targets);
        ASSERT_EQ(series.size(), c.seriesCount) << c.base << c.average;
        for (auto it = series.begin(); it != series.end(); ++it) {
            if (!it.key().isMain) continue;
            EXPECT_EQ(it.value().size(), c.prices);
            EXPECT_EQ(it.value().last().tooltip.values.size(), c.tooltipValues);
            for (const TimerData& d : it.value()) EXPECT_TRUE(std::isfinite(d.rate));
        }
    }
    // Unknown instrument: outputs unchanged; empty code still answered.
    FakeQuoteCentre centre;
    HistoryTimerChannel channel(nullptr, &centre);
    QSignalSpy taken(&channel, &HistoryTimerChannel::sendAllTimeComplate);
    channel.asynGetAllTime(TimerKLineSendData());
    EXPECT_EQ(taken.count(), 1);
    EXPECT_EQ(centre.historyLoads, 0);
    QMap<TimerDataKey, QMap<QDateTime, TimerData>> series;
    QList<MapTargetData> targets;
    channel.getTimerInfo(day("NOPE", 7), series, targets);
    EXPECT_TRUE(series.isEmpty());
    EXPECT_TRUE(targets.isEmpty());
}

// The second quantity line exists only for instruments whose flags carry the settlement bit;
// both time-share channels build it alike.
TEST(HistoryTimerChannel, FlaggedInstrumentsGetTheSecondQuantityLine)
{
    SeriesTexts texts;
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10, 2);
    centre.addInstrument("IF2406", 5, 3500, 1, 0x10001);
    auto flagged = {point(0, 3501, 3500), point(1, 3502, 3500)};
    std::vector<Market::QuoteDef::TimeLine> points(flagged);
    points[0].auxCount = 120000;
    points[1].auxCount = 120450;
    centre.points["5.IF2406"] = points;
    centre.points["5.600000"] = {point(0, 10.1, 10.1)};
    for (const char* code : {"600000", "IF2406"}) {
        const bool isFlagged = QLatin1String(code) == QLatin1String("IF2406");
        HistoryTimerChannel history(nullptr, &centre);
        history.asynGetAllTime(day(code, 5));
        QMap<TimerDataKey, QMap<QDateTime, TimerData>> series;
        QList<MapTargetData> fromHistory;
        history.getTimerInfo(day(code, 5), series, fromHistory);
        TimerKLineChannel live(nullptr, &centre);
        QList<MapTargetData> fromLive;
        live.getTarget(day(code, 5), fromLive);
        for (const QList<MapTargetData>* targets : {&fromHistory, &fromLive}) {
            ASSERT_EQ(targets->size(), isFlagged ? 2 : 1) << code;
            EXPECT_FALSE(targets->at(0).isMain);
            if (!isFlagged) continue;
            const MapTargetData& aux = targets->at(1);
            EXPECT_TRUE(aux.isMain);  // a scale of its own
            EXPECT_EQ(aux.getType(), TargetDataPath);
            EXPECT_EQ(aux.getColor(), QColor(Qt::white));
            // The decimals the instrument's prices show with in every view (2 on Shanghai).
            EXPECT_EQ(aux.getFomart(), Utility::getPrecision(5, 0x10001, 3500));
            const auto values = aux.getlistData();
            ASSERT_EQ(values.size(), 2);
            EXPECT_DOUBLE_EQ(values.first().value, 120000);
            EXPECT_DOUBLE_EQ(values.last().value, 120450);
            EXPECT_EQ(values.last().colorType, 1);
        }
        live.unSubStockData(day(code, 5), true, true);
    }
    EXPECT_TRUE(centre.balanced());
}

} // namespace
