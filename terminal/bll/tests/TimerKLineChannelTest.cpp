#include "FakeQuoteCentre.h"
#include "SeriesTexts.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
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

// Two days: the day before traded lower than today's range; the price range holds it, or the
// chart draws it below its axis.
TEST(TimerKLineChannel, SeveralDaysRangeOverEveryDayShown)
{
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10, 2);
    auto earlier = [](int minute, double price) {
        Market::QuoteDef::TimeLine p = minutePoint(minute, price, 100);
        p.date = 20240527;
        p.highPrice = p.lowPrice = 0; // the web's earlier days carry no running extremes
        return p;
    };
    // Earlier days first, newest first, then today's minutes.
    centre.points["5.600000"] = {earlier(1, 8.2), earlier(0, 8.6), minutePoint(0, 10.5, 150), minutePoint(1, 9.5, 250)};
    TimerKLineChannel channel(nullptr, &centre);
    channel.setTimerChannelType(false);
    const struct {
        int days;
        double max, min;
    } cases[] = {{2, 11, 8.2}, {1, 11, 9}};
    for (const auto& c : cases) {
        channel.asynGetAllTime(today("600000", 5, c.days));
        TimerKLineChannel::SeriesMap series;
        bool empty = true;
        double preClose = 0;
        channel.getTimerData(today("600000", 5, c.days), series, empty, preClose);
        ASSERT_FALSE(empty);
        const TimerDataKey price = series.firstKey().isMain ? series.firstKey() : series.lastKey();
        EXPECT_DOUBLE_EQ(price.max, c.max) << c.days;
        EXPECT_DOUBLE_EQ(price.min, c.min) << c.days;
    }
}

// A push rebuilds only the points that changed; whatever changed, the series equal those a
// fresh channel builds from the same points, and so do the series a receiver keeps by applying
// each push's changes (one changed minute crosses as that minute alone). Run twice: with a centre that answers every
// point, and with one that answers only the points from the first changed one on.
class TimerKLineChannelPushes : public ::testing::TestWithParam<bool> {};

TEST_P(TimerKLineChannelPushes, GiveTheSeriesOfAFreshBuild)
{
    const bool reported = GetParam();
    SeriesTexts texts;
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10, 2);
    auto& points = centre.points["5.600000"];
    for (int m = 0; m < 6; ++m) points.push_back(minutePoint(m, 10 + m * 0.1, 100 + m));
    // An overlaid instrument whose line moves with the pushes too.
    centre.addInstrument("600036", 5, 20, 2);
    auto& overlay = centre.points["5.600036"];
    for (int m = 0; m < 6; ++m) overlay.push_back(minutePoint(m, 20 + m * 0.1, 10));
    OverlyingStockCache* overlays = LocalMemoryCache::getInstance()->getOverlyingStockCache();
    overlays->clearKeys();
    overlays->addKey(QStringLiteral("600036"), 5);
    TimerKLineChannel channel(nullptr, &centre);
    channel.asynGetAllTime(today("600000", 5));
    auto text = [](const TimerKLineChannel::SeriesMap& series) {
        QStringList out;
        for (auto s = series.begin(); s != series.end(); ++s) {
            out << QStringLiteral("%1 %2 %3").arg(s.key().name).arg(s.key().max).arg(s.key().min);
            for (const TimerData& d : s.value()) {
                QString line = d.time.toString(Qt::ISODate) + QStringLiteral(" %1 %2 ").arg(d.price).arg(d.rate) + d.tooltip.title;
                for (const auto& v : d.tooltip.values) line += QStringLiteral(" %1=%2/%3").arg(v.name, v.value).arg(v.color);
                out << line;
            }
        }
        return out.join(QLatin1Char('\n'));
    };
    struct Step {
        const char* what;
        std::function<std::size_t()> change; // the index of the first point changed
        bool oneMinute = false;              // the push's changes carry that one minute
    };
    const Step steps[] = {
        {"nothing changed", [&] { return points.size(); }},
        {"the last minute moves", [&] { points.back().price = 10.9; points.back().volume = 900; return points.size() - 1; }, true},
        {"a minute is added", [&] { points.push_back(minutePoint(6, 9.7, 50)); return points.size() - 1; }, true},
        {"an earlier minute is corrected", [&] { points[2].avgPrice = 10.05; return std::size_t(2); }},
        {"the price falls to 0", [&] { points[3].price = 0; return std::size_t(3); }},
        {"the reference price changes", [&] { centre.timeLinePreClose = 9.5; return points.size(); }},
        {"the average line goes", [&] { centre.timeLineHasAverage = false; return points.size(); }},
        {"a shorter day", [&] { points.resize(3); return points.size(); }},
        {"another day", [&] { for (auto& p : points) p.date = 20240529; return std::size_t(0); }},
        {"two points of one minute", [&] { points.push_back(minutePoint(2, 11.1, 7)); return points.size() - 1; }},
        {"the later of them changes", [&] { points.back().price = 11.2; return points.size() - 1; }},
        {"the doubled minute goes", [&] { points.pop_back(); return points.size(); }},
        {"then the last minute moves", [&] { points.back().volume = 77; return points.size() - 1; }, true},
        // The last point carries the time of its latest deal.
        {"the last deal's time moves on", [&] { points.back().time += 1000; points.back().volume = 78; return points.size() - 1; }, true},
        {"and again with a price", [&] { points.back().time += 2500; points.back().price = 10.7; return points.size() - 1; }, true},
        {"it moves on as a minute is added", [&] {
             points.back().time += 1000;
             Market::QuoteDef::TimeLine next = minutePoint(int(points.size()), 10.2, 9);
             next.date = points.back().date;
             points.push_back(next);
             return points.size() - 2;
         }},
        {"a time that goes back", [&] { points.back().time -= 1000; return points.size() - 1; }},
        {"the centre lacks the instrument for a moment", [&] { centre.unknown.insert("5.600000"); return points.size(); }},
        {"and has it again as the last minute moves", [&] {
             centre.unknown.clear();
             points.back().price = 10.4;
             return points.size() - 1;
         }},
        {"the overlay's last minute moves", [&] { overlay.back().price = 21.5; return points.size(); }},
        {"the overlay grows", [&] { overlay.push_back(minutePoint(6, 20.2, 5)); return points.size(); }},
        {"an earlier overlay minute changes", [&] { overlay[1].price = 19.5; return points.size(); }},
        {"the overlay's price falls to 0", [&] { overlay.back().price = 0; return points.size(); }},
        {"the overlay's line is shorter", [&] { overlay.resize(2); return points.size(); }},
        {"the overlay doubles a minute", [&] { overlay.push_back(minutePoint(1, 19.9, 5)); return points.size(); }},
        {"and moves it", [&] { overlay.back().price = 19.8; return points.size(); }},
        {"the overlay has nothing", [&] { overlay.clear(); return points.size(); }},
    };
    TimerKLineChannel::SeriesMap kept; // what a panel holds: each push's changes applied
    TimerKLineChannel::SeriesMap keptChart;
    std::uint64_t chartMark = TimerKLineChannel::NoMark;
    int stepIndex = 0;
    bool otherRead = false;
    TimerSeriesPatch lastPatch;
    QObject::connect(&channel, &TimerKLineChannel::sigPtimedataChanges, [&](const TimerSeriesPatch& patch) {
        lastPatch = patch;
        patch.applyTo(kept);
    });
    if (reported) centre.timeLineChanged("5.600000", 0);
    for (const Step& step : steps) {
        const std::size_t from = step.change();
        if (reported) centre.timeLineChanged("5.600000", from);
        for (bool panel : {true, false}) {
            TimerKLineChannel fresh(nullptr, &centre);
            fresh.asynGetAllTime(today("600000", 5));
            TimerKLineChannel::SeriesMap pushed, built;
            bool empty = false;
            double preClose = 0;
            if (panel) {
                int emitted = 0;
                auto take = [&](TimerKLineChannel& c, TimerKLineChannel::SeriesMap& out) {
                    const auto connection = QObject::connect(&c, &TimerKLineChannel::sigPtimedata,
                                                             [&](const TimerKLineChannel::SeriesMap& s) {
                                                                 out = s;
                                                                 ++emitted;
                                                             });
                    c.slotGetTimerData(today("600000", 5), true);
                    QObject::disconnect(connection);
                };
                take(channel, pushed);
                take(fresh, built);
                ASSERT_EQ(emitted, 2) << step.what;
                EXPECT_EQ(text(kept).toStdString(), text(built).toStdString()) << step.what << " (changes applied)";
                if (step.oneMinute) {
                    const auto main = lastPatch.series.constBegin();
                    ASSERT_FALSE(lastPatch.series.isEmpty()) << step.what;
                    EXPECT_TRUE(lastPatch.partial.contains(main.key().name)) << step.what;
                    EXPECT_EQ(main.value().size(), 1) << step.what;
                }
            } else {
                // A reader that keeps the chart form and applies what changed since its read.
                TimerSeriesPatch patch;
                channel.getTimerDataChanges(today("600000", 5), patch, empty, preClose, chartMark);
                patch.applyTo(keptChart);
                fresh.getTimerData(today("600000", 5), built, empty, preClose);
                EXPECT_EQ(text(keptChart).toStdString(), text(built).toStdString()) << step.what << " (chart changes)";
                if (step.oneMinute && reported && !otherRead) {
                    ASSERT_FALSE(patch.series.isEmpty()) << step.what;
                    EXPECT_TRUE(patch.partial.contains(patch.series.constBegin().key().name)) << step.what;
                    EXPECT_EQ(patch.series.constBegin().value().size(), 1) << step.what;
                }
                // Every other step someone else reads the chart form too: that reader's next
                // changes must then come whole.
                otherRead = (++stepIndex % 2) == 0;
                if (otherRead)
                    channel.getTimerData(today("600000", 5), pushed, empty, preClose);
                else
                    pushed = built;
            }
            EXPECT_EQ(text(pushed).toStdString(), text(built).toStdString()) << step.what << (panel ? " (panel)" : "");
            fresh.unSubStockData(today("600000", 5), true, true);
        }
    }
    channel.unSubStockData(today("600000", 5), true, true);
    overlays->clearKeys();
    EXPECT_TRUE(centre.balanced());
}

INSTANTIATE_TEST_SUITE_P(TimerKLineChannel, TimerKLineChannelPushes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ChangesReported") : std::string("EveryPoint");
                         });

} // namespace

// An overlay's line that arrives or moves after the overlay was added redraws the chart of a
// channel whose overlay changes redraw, though the stock shown stands still; a line of a stock
// neither shown nor overlaid does not, and neither does a channel without overlays.
TEST(TimerKLineChannel, AnOverlaysLineChangeIsAChangeOfTheChart)
{
    SeriesTexts texts;
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10, 2);
    centre.addInstrument("600036", 5, 20, 2);
    centre.addInstrument("601318", 5, 30, 2);
    centre.points["5.600000"] = {minutePoint(0, 10.5, 150)};
    OverlyingStockCache* overlays = LocalMemoryCache::getInstance()->getOverlyingStockCache();
    overlays->clearKeys();
    overlays->addKey(QStringLiteral("600036"), 5);
    for (const bool redraws : {true, false}) {
        TimerKLineChannel channel(nullptr, &centre);
        channel.setTimerChannelType(redraws);
        channel.asynGetAllTime(today("600000", 5));
        QSignalSpy changed(&channel, &TimerKLineChannel::sendTimerDataChanged);
        FakeQuoteCentre::onProducerThread([&] { centre.sigTimeLineChanged(Utility::convertKey("600036", 5)); });
        EXPECT_EQ(changed.count(), redraws ? 1 : 0) << redraws;
        if (redraws && !changed.isEmpty()) {
            const auto request = changed.first().first().value<TimerKLineSendData>();
            EXPECT_EQ(request.code, QStringLiteral("600000"));
        }
        FakeQuoteCentre::onProducerThread([&] { centre.sigTimeLineChanged(Utility::convertKey("601318", 5)); });
        EXPECT_EQ(changed.count(), redraws ? 1 : 0) << redraws;
        channel.unSubStockData(today("600000", 5), true, true);
    }
    overlays->clearKeys();
}
