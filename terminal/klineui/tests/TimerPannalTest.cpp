#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerThumb.h>

#include "ChartTestUtil.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace ChartTest;

namespace {

const QColor kTimerPannalCross(87, 107, 131);
const QColor kBoxFill(41, 46, 51);
const QColor kMain(255, 255, 255);
const QColor kAvg(255, 255, 0);

double priceAt(int i)
{
    return 10 + 0.5 * std::sin(i / 20.0);
}

// An 800 x 400 time-share panel fed from an axis of the same width with a day of minute
// points. The price series spans about 9.5 .. 10.5 around the previous close 10.
class TimerPannalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        axis.resize(800, 14);
        axis.show();
        QObject::connect(&axis, &TimerThumb::sendTimerArg, [this](const TimerThumbArg& a) { arg = a; });
        render(axis);
        std::vector<QDateTime> times;
        for (int i = 0; i < 241; ++i) times.push_back(minute(i));
        axis.setAllTime(times);
        panel.resize(800, 400);
        panel.show();
        panel.setCenterPrice(10);
        render(panel);
    }

    TimerPannal::SeriesMap series(int points, double (*price)(int) = priceAt)
    {
        TimerDataKey main;
        main.name = "price";
        main.color = kMain;
        main.isMain = true;
        main.decimals = 2;
        TimerDataKey avg;
        avg.name = "avg";
        avg.color = kAvg;
        QMap<QDateTime, TimerData> m;
        QMap<QDateTime, TimerData> a;
        for (int i = 0; i < points; ++i) {
            TimerData d;
            d.time = minute(i);
            d.price = price(i);
            d.rate = (d.price - 10) / 10;
            d.tooltip.title = d.time.toString("HH:mm");
            d.tooltip.values = {{1, "Price", QString::number(d.price, 'f', 2)}, {0, "Vol", "100"}};
            m[d.time] = d;
            d.price = 10;
            a[d.time] = d;
            for (TimerDataKey* k : {&main, &avg}) {
                const double v = k == &main ? price(i) : 10.0;
                if (i == 0) {
                    k->max = k->min = v;
                } else if (v > k->max) {
                    k->max = v;
                } else if (v < k->min) {
                    k->min = v;
                }
            }
        }
        TimerPannal::SeriesMap s;
        s.insert(main, m);
        s.insert(avg, a);
        return s;
    }

    // y of a price with the panel's current range.
    double yOf(double p) const
    {
        double max = 0;
        double min = 0;
        panel.getMaxMin(max, min);
        const double ppp = (max - min) / (400 - 28);
        return 200 - (p - (max + min) / 2) / ppp;
    }

    TimerThumb axis{nullptr, false};
    TimerPannal panel;
    TimerThumbArg arg;
};

} // namespace

TEST_F(TimerPannalTest, SeriesAreDrawnAtTheAxisXAndThePriceScale)
{
    panel.setData(arg, series(241));
    const QImage img = render(panel);
    savePng(img, "timeshare");
    double max = 0;
    double min = 0;
    panel.getMaxMin(max, min);
    EXPECT_NEAR(max, 10.5, 0.01);
    EXPECT_NEAR(min, 9.5, 0.01);

    for (int i : {10, 31, 63, 94, 150, 200}) {
        const int x = arg.timeX.at(minute(i));
        EXPECT_TRUE(isColorNear(img, x, static_cast<int>(yOf(priceAt(i))), kMain)) << i;
    }
    EXPECT_TRUE(isColorNear(img, arg.timeX.at(minute(120)), 200, kAvg)); // the average line at the close
    // Shaded area under the main line, none above it.
    const int x = arg.timeX.at(minute(63)) + 1;
    const QRgb bg = img.pixel(430, 5);
    EXPECT_NE(rgb(img, x, static_cast<int>(yOf(priceAt(63))) + 30), bg & 0xFFFFFFu);
    EXPECT_EQ(rgb(img, x, static_cast<int>(yOf(priceAt(63))) - 30), bg & 0xFFFFFFu);
    // The last-price mark runs across at the last price.
    EXPECT_GT(countColor(img, QRect(60, static_cast<int>(yOf(priceAt(240))) - 1, 680, 3), kMain), 200);
}

TEST_F(TimerPannalTest, CrossHairAndTooltipShowTheMarkedPoint)
{
    TimerThumbArg a = arg;
    a.curTime = minute(100);
    a.curX = arg.timeX.at(minute(100));
    a.keyStep = 1;
    panel.setData(a, series(241));
    panel.setPaintCross(true);
    QImage img = render(panel);
    savePng(img, "timeshare_cross");
    const int y = static_cast<int>(yOf(priceAt(100)));
    EXPECT_GT(countColor(img, QRect(60, y - 1, 680, 3), kTimerPannalCross), 200);     // keyboard: line at the price
    EXPECT_GT(countColor(img, QRect(a.curX, 0, 1, 400), kTimerPannalCross), 100);     // vertical line
    EXPECT_GT(countColor(img, QRect(1, y - 8, 57, 16), kBoxFill), 100);    // left price box
    EXPECT_GT(countReddish(img, QRect(60, 18, 116, 18)), 5); // red tooltip value

    a.keyStep = 0; // mouse: the line follows the cursor; above the panel there are no boxes
    panel.setTimerThumbArg(a);
    moveMouse(panel, QPoint(400, 100));
    img = render(panel);
    EXPECT_GT(countColor(img, QRect(60, 100, 680, 1), kTimerPannalCross), 200);
    EXPECT_GT(countColor(img, QRect(1, 92, 57, 16), kBoxFill), 100);
    mouseLeaves(panel); // upwards
    img = render(panel);
    EXPECT_EQ(countColor(img, QRect(0, 0, 59, 250), kBoxFill), 0); // the last-price box lies lower

    a.curX = 100; // a cursor in the left 176 px moves the tooltip right
    panel.setTimerThumbArg(a);
    img = render(panel);
    EXPECT_GT(countReddish(img, QRect(800 - 176, 18, 116, 18)), 5);
}

TEST_F(TimerPannalTest, FlatSeriesStillSpreadsOneUnitPerGridStep)
{
    panel.setData(arg, series(241, [](int i) { return i == 240 ? 10.01 : 10.0; }));
    double max = 0;
    double min = 0;
    panel.getMaxMin(max, min);
    EXPECT_DOUBLE_EQ(max, 10.01);
    panel.setData(arg, series(240, [](int) { return 10.0; }));
    panel.getMaxMin(max, min);
    EXPECT_DOUBLE_EQ(max, min);
    auto s = series(240, [](int) { return 10.0; });
    // The keys still say flat; an average point of 10.01 lies one grid step (27 px) up.
    TimerDataKey key = s.firstKey();
    ASSERT_EQ(key.name, "avg");
    QMap<QDateTime, TimerData> pts = s.first();
    pts[minute(120)].price = 10.01;
    s.insert(key, pts);
    panel.setData(arg, s);
    const QImage img = render(panel);
    savePng(img, "timeshare_flat");
    EXPECT_TRUE(isColorNear(img, arg.timeX.at(minute(120)), 200 - 27, kAvg));
    EXPECT_TRUE(isColorNear(img, arg.timeX.at(minute(100)), 200, kMain));
}

TEST_F(TimerPannalTest, PercentagesDropTheSignOfAZeroChange)
{
    struct Case {
        double value;
        double base;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {0.0123, 10, 2, "1.23%"}, {-0.0123, 10, 2, "-1.23%"}, {-0.00001, 10, 2, "0.00%"},
        {-0.0001, 10, 2, "-0.01%"}, {0.5, 0, 2, "0.00%"},      {0.5, 10, 0, "0%"},
        {0.5, 10, 1, "50.0%"},     {std::numeric_limits<double>::infinity(), 10, 2, "0.00%"},
    };
    for (const Case& c : cases) {
        double base = c.base;
        EXPECT_EQ(TimerPannal::doubleToPercentage(c.value, base, c.precision), c.text) << c.value;
    }
}

TEST_F(TimerPannalTest, CostLineAndPositionBoxFollowTheCostAndQuantity)
{
    panel.setData(arg, series(241));
    const QImage none = render(panel);
    panel.setSelfPrice(9.8, 1000);
    const QImage img = render(panel);
    savePng(img, "timeshare_position");
    const int y = static_cast<int>(yOf(9.8));
    EXPECT_GT(countInk(img, QRect(800 - 176, 400 - 130, 116, 128), none.pixel(800 - 100, 400 - 60)), 500);
    int changed = 0;
    for (int x = 60; x < 740; ++x)
        if (img.pixel(x, y) != none.pixel(x, y)) ++changed;
    EXPECT_GT(changed, 200); // the dashed cost line

    panel.setSelfPrice(20, 0); // outside the range, no position: nothing drawn
    EXPECT_EQ(render(panel), none);
}

// Degenerate inputs must paint without dividing by zero or overflowing a coordinate.
TEST_F(TimerPannalTest, EmptyTinyAndInvalidDataPaint)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QImage start = render(panel); // before any data: prices around 1.0
    savePng(start, "timeshare_empty");
    panel.setTarget({});
    double max = 1;
    double min = 1;
    panel.getMaxMin(max, min);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(min, 0);
    render(panel);

    auto s = series(241, [](int i) { return i % 3 ? 10.0 : std::numeric_limits<double>::quiet_NaN(); });
    TimerDataKey key = s.firstKey();
    key.max = std::numeric_limits<double>::infinity();
    key.decimals = 400;
    s.insert(key, s.first());
    panel.setSelfPrice(nan, 5);
    for (int h : {400, 28, 10, 0}) {
        panel.resize(800, h);
        panel.setData(arg, s);
        panel.setPaintCross(true);
        render(panel);
    }
    panel.resize(800, 400);
    panel.setData(arg, series(1)); // one point: a dot and the mark, no area
    const QImage one = render(panel);
    EXPECT_TRUE(isColorNear(one, arg.timeX.at(minute(0)), 200, kMain));

    TimerThumbArg outside = arg; // no point's time on the axis: no line, the mark still drawn
    outside.timeX = {{QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 100}};
    panel.resize(800, 400);
    panel.setData(outside, series(241));
    const QImage img = render(panel);
    EXPECT_EQ(countColor(img, QRect(60, 0, 680, 400), kAvg), 0);
}

// A push's changes applied to the series held draw what the whole series draws: a minute that
// went, a minute that moved, and the keys' new ranges.
TEST_F(TimerPannalTest, ChangesAppliedDrawAsTheWholeSeries)
{
    const TimerPannal::SeriesMap whole = series(241);
    panel.setData(arg, whole);
    const QImage expected = render(panel);

    TimerPannal changed;
    changed.resize(800, 400);
    changed.show();
    changed.setCenterPrice(10);
    changed.setData(arg, series(242, [](int i) { return i >= 240 ? 11.0 : priceAt(i); }));
    TimerSeriesPatch patch;
    patch.series = whole;
    for (auto it = patch.series.begin(); it != patch.series.end(); ++it) {
        QMap<QDateTime, TimerData> last;
        last.insert(minute(240), it.value().value(minute(240)));
        it.value() = last;
        patch.partial.insert(it.key().name);
        patch.removed.insert(it.key().name, {minute(241)});
    }
    changed.updateTarget(patch);
    EXPECT_EQ(render(changed), expected);
}

namespace {

// The series' keys with the range of their points, as the channel gives them.
TimerPannal::SeriesMap withRanges(const TimerPannal::SeriesMap& in)
{
    TimerPannal::SeriesMap out;
    for (auto it = in.cbegin(); it != in.cend(); ++it) {
        TimerDataKey key = it.key();
        key.max = 0;
        key.min = 10000000;
        for (const TimerData& d : it.value()) {
            if (!std::isfinite(d.price)) continue;
            key.max = qMax(key.max, d.price);
            key.min = qMin(key.min, d.price);
        }
        out.insert(key, it.value());
    }
    return out;
}

// What a push sends for going from `before` to `after`: the series named in `whole` whole,
// the others as their changed and removed points.
TimerSeriesPatch pushOf(const TimerPannal::SeriesMap& before, const TimerPannal::SeriesMap& after,
                        const QSet<QString>& whole = {})
{
    TimerSeriesPatch patch;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QString& name = it.key().name;
        const auto was = before.constFind(it.key());
        if (whole.contains(name) || was == before.cend()) {
            patch.series.insert(it.key(), it.value());
            continue;
        }
        QMap<QDateTime, TimerData> set;
        for (auto p = it.value().cbegin(); p != it.value().cend(); ++p) {
            const auto old = was.value().constFind(p.key());
            const bool same = old != was.value().cend() &&
                              (old->price == p->price || (std::isnan(old->price) && std::isnan(p->price))) &&
                              old->rate == p->rate;
            if (!same) set.insert(p.key(), p.value());
        }
        for (auto p = was.value().cbegin(); p != was.value().cend(); ++p)
            if (!it.value().contains(p.key())) patch.removed[name].append(p.key());
        patch.series.insert(it.key(), set);
        patch.partial.insert(name);
    }
    return patch;
}

} // namespace

// A panel kept through pushes and every other change paints pixel for pixel what a new panel
// given the same state paints: the kept picture is drawn again wherever it changed.
TEST_F(TimerPannalTest, RepaintsThroughChangesLookLikeANewPanelWithTheSameState)
{
    struct State {
        TimerPannal::SeriesMap series;
        TimerThumbArg arg;
        QSize size{800, 400};
        double centre = 10;
        QString watermark;
        double ownPrice = 0;
        int quantity = 0;
        bool cross = false;
        QString style;
    };
    State now;
    now.arg = arg;
    now.series = withRanges(series(150));

    TimerPannal live;
    live.resize(now.size);
    live.show();
    live.setCenterPrice(now.centre);
    live.setData(now.arg, now.series);
    render(live);

    const auto point = [](int i, double price) {
        TimerData d;
        d.time = minute(i);
        d.price = price;
        d.rate = (price - 10) / 10;
        return d;
    };
    const auto mainOf = [](TimerPannal::SeriesMap& s) -> QMap<QDateTime, TimerData>& {
        for (auto it = s.begin(); it != s.end(); ++it)
            if (it.key().isMain) return it.value();
        return s.begin().value();
    };
    const auto push = [&](const std::function<void(TimerPannal::SeriesMap&)>& change,
                          const QSet<QString>& whole = {}) {
        TimerPannal::SeriesMap next = now.series;
        change(next);
        next = withRanges(next);
        live.updateTarget(pushOf(now.series, next, whole));
        now.series = next;
    };

    struct Step {
        const char* name;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"the newest minute moves", [&] { push([&](auto& s) { mainOf(s)[minute(149)] = point(149, 10.1); }); }},
        {"a minute is added", [&] { push([&](auto& s) { mainOf(s)[minute(150)] = point(150, 10.05); }); }},
        {"that minute is taken back", [&] { push([&](auto& s) { mainOf(s).remove(minute(150)); }); }},
        {"minutes are added to every series",
         [&] {
             push([&](auto& s) {
                 for (auto it = s.begin(); it != s.end(); ++it)
                     for (int i = 151; i < 156; ++i) it.value()[minute(i)] = point(i, it.key().isMain ? priceAt(i) : 10);
             });
         }},
        {"a minute above the range moves the scale",
         [&] { push([&](auto& s) { mainOf(s)[minute(156)] = point(156, 11.2); }); }},
        {"an overlay joins whole",
         [&] {
             push(
                 [&](auto& s) {
                     TimerDataKey key;
                     key.name = "overlay";
                     key.color = QColor(0, 200, 120);
                     QMap<QDateTime, TimerData> points;
                     for (int i = 0; i < 157; ++i) points[minute(i)] = point(i, 9.8 + 0.004 * i);
                     s.insert(key, points);
                 },
                 {"overlay"});
         }},
        {"an overlay minute in the middle changes",
         [&] {
             push([&](auto& s) {
                 for (auto it = s.begin(); it != s.end(); ++it)
                     if (it.key().name == "overlay") it.value()[minute(40)] = point(40, 10.6);
             });
         }},
        {"the overlay is renamed, as its legend's price moves, with a minute changed",
         [&] {
             TimerPannal::SeriesMap next = now.series;
             for (auto it = next.begin(); it != next.end(); ++it)
                 if (it.key().name == "overlay") {
                     TimerDataKey key = it.key();
                     QMap<QDateTime, TimerData> points = it.value();
                     points[minute(120)] = point(120, 10.4);
                     next.erase(it);
                     key.name = "overlay 10.40";
                     next.insert(key, points);
                     break;
                 }
             next = withRanges(next);
             live.updateTarget(pushOf(now.series, next, {"overlay 10.40"}));
             now.series = next;
         }},
        {"it is renamed back with another minute changed",
         [&] {
             TimerPannal::SeriesMap next = now.series;
             for (auto it = next.begin(); it != next.end(); ++it)
                 if (it.key().name == "overlay 10.40") {
                     TimerDataKey key = it.key();
                     QMap<QDateTime, TimerData> points = it.value();
                     points[minute(130)] = point(130, 9.9);
                     next.erase(it);
                     key.name = "overlay";
                     next.insert(key, points);
                     break;
                 }
             next = withRanges(next);
             live.updateTarget(pushOf(now.series, next));
             now.series = next;
         }},
        {"an overlay is sent whole again with one minute changed",
         [&] {
             push(
                 [&](auto& s) {
                     for (auto it = s.begin(); it != s.end(); ++it)
                         if (it.key().name == "overlay") it.value()[minute(100)] = point(100, 9.9);
                 },
                 {"overlay"});
         }},
        {"the newest minute is taken back", [&] { push([&](auto& s) { mainOf(s).remove(minute(156)); }); }},
        {"a minute has no price",
         [&] {
             push([&](auto& s) { mainOf(s)[minute(155)] = point(155, std::numeric_limits<double>::quiet_NaN()); });
         }},
        {"the first minute changes", [&] { push([&](auto& s) { mainOf(s)[minute(0)] = point(0, 9.95); }); }},
        {"the second minute changes", [&] { push([&](auto& s) { mainOf(s)[minute(1)] = point(1, 10.02); }); }},
        {"the overlay goes", [&] {
             push([&](auto& s) {
                 for (auto it = s.begin(); it != s.end(); ++it)
                     if (it.key().name == "overlay") {
                         s.erase(it);
                         break;
                     }
             });
         }},
        {"the previous close changes",
         [&] {
             now.centre = 10.2;
             live.setCenterPrice(now.centre);
             live.update();
         }},
        {"own price and cross-hair",
         [&] {
             now.ownPrice = 10.1;
             now.quantity = 300;
             live.setSelfPrice(now.ownPrice, now.quantity);
             now.arg.curX = now.arg.timeX.at(minute(80));
             now.arg.curTime = minute(80);
             now.arg.keyStep = 1;
             live.setTimerThumbArg(now.arg);
             now.cross = true;
             live.setPaintCross(true);
         }},
        {"a push under the cross-hair",
         [&] { push([&](auto& s) { mainOf(s)[minute(154)] = point(154, 10.3); }); }},
        {"the panel is resized",
         [&] {
             now.size = QSize(700, 360);
             live.resize(now.size);
         }},
        {"a notice is shown",
         [&] {
             now.watermark = "No data";
             live.SetPText(now.watermark);
             live.update();
         }},
        {"a style sheet paints the background",
         [&] {
             now.style = "TimerPannal { background-color: #1d1f24; }";
             live.setStyleSheet(now.style);
         }},
        {"a push on the styled panel",
         [&] { push([&](auto& s) { mainOf(s)[minute(155)] = point(155, 10.12); }); }},
        {"new data for everything",
         [&] {
             now.series = withRanges(series(200));
             live.setTarget(now.series);
         }},
        {"a push after it", [&] { push([&](auto& s) { mainOf(s)[minute(199)] = point(199, 9.7); }); }},
    };
    for (const Step& step : steps) {
        step.apply();
        TimerPannal fresh;
        fresh.resize(now.size);
        fresh.show();
        if (!now.style.isEmpty()) fresh.setStyleSheet(now.style);
        fresh.setCenterPrice(now.centre);
        fresh.SetPText(now.watermark);
        fresh.setSelfPrice(now.ownPrice, now.quantity);
        fresh.setData(now.arg, now.series);
        fresh.setPaintCross(now.cross);
        const QImage expected = render(fresh);
        const QImage got = render(live);
        EXPECT_EQ(differingPixels(got, expected), 0) << step.name;
        if (got != expected) {
            savePng(got, QStringLiteral("still_got"));
            savePng(expected, QStringLiteral("still_expected"));
        }
    }
}

// The grid's prices fall between cents: each line's percentage is the change of the price its
// left label shows, so the two sides of one line agree.
TEST_F(TimerPannalTest, AxisPercentagesAreThoseOfThePricesShown)
{
    panel.setData(arg, series(241));
    render(panel);
    const auto labels = panel.axisLabels();
    ASSERT_GT(labels.size(), 5);
    for (const auto& l : labels) {
        double base = 10;
        EXPECT_EQ(l.percent, TimerPannal::doubleToPercentage((l.price.toDouble() - 10) / 10, base, 2))
            << l.price.toStdString() << " at y " << l.y;
    }
}

// A ticket's short chart of a price that barely moves (5.01 to 5.02 on a 5.00 previous close):
// the rows are a cent apart and the middle of the range lies between cents. The axis reads as
// consecutive cents, none twice and none left out, and the previous close in the middle line's
// colour, as a change of nothing.
TEST_F(TimerPannalTest, ALowChartLabelsEachCentOnceInItsOrder)
{
    panel.resize(800, 151);
    panel.setCenterPrice(5.0);
    TimerDataKey key;
    key.name = "price";
    key.color = kMain;
    key.isMain = true;
    key.decimals = 2;
    key.min = 5.01;
    key.max = 5.02;
    QMap<QDateTime, TimerData> points;
    for (int i = 0; i < 241; ++i) {
        TimerData d;
        d.time = minute(i);
        d.price = i % 2 ? 5.02 : 5.01;
        points[d.time] = d;
    }
    TimerPannal::SeriesMap s;
    s.insert(key, points);
    panel.setData(arg, s);
    const QImage img = render(panel);

    QMap<int, QString> byY;
    for (const auto& l : panel.axisLabels()) {
        EXPECT_FALSE(byY.values().contains(l.price)) << l.price.toStdString() << " at y " << l.y;
        byY.insert(l.y, l.price);
    }
    ASSERT_GE(byY.size(), 5);
    // Top to bottom, a cent less each row.
    const QList<QString> prices = byY.values();
    for (int i = 1; i < prices.size(); ++i)
        EXPECT_EQ(std::lround(prices[i - 1].toDouble() * 100) - std::lround(prices[i].toDouble() * 100), 1)
            << prices[i - 1].toStdString() << " above " << prices[i].toStdString();
    // Every point lies inside the panel.
    EXPECT_GT(countColor(img, QRect(60, 0, 680, 151), kMain), 100);
    const auto key500 = std::find(prices.begin(), prices.end(), QStringLiteral("5.00"));
    ASSERT_NE(key500, prices.end());
    const int y = byY.key(QStringLiteral("5.00"));
    const QRect box(0, y - 10, 50, 20);
    int green = 0;
    for (int yy = box.top(); yy <= box.bottom(); ++yy)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c(img.pixel(x, yy));
            if (c.green() > 120 && c.red() < c.green() / 2) ++green;
        }
    EXPECT_GT(countInk(img, box, img.pixel(1, y)), 10) << "5.00 is labelled";
    EXPECT_EQ(green, 0) << "5.00 as no change";
    EXPECT_EQ(countReddish(img, box), 0);
}
