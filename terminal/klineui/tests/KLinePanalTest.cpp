#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/TimeThumb.h>

#include "ChartTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <limits>

using namespace ChartTest;

namespace {

const QColor kRise(255, 61, 61);
const QColor kFall(15, 195, 81);
const QColor kText(201, 208, 214);
const QColor kCross(87, 107, 131);

KLineData bar(int i, double open, double close, double high, double low, double rate = 0)
{
    KLineData b;
    b.time = day(i);
    b.open = open;
    b.close = close;
    b.high = high;
    b.low = low;
    b.decimals = 2;
    b.rate = rate;
    b.tooltip.title = b.time.toString("yyyy/MM/dd");
    b.tooltip.values = {{0, "Open", QString::number(open, 'f', 2)}, {1, "Close", QString::number(close, 'f', 2)},
                        {2, "Low", QString::number(low, 'f', 2)}};
    return b;
}

// An 800 x 330 candlestick panel under a navigator of the same width: grade 7 shows bars
// 33 to 99 of 100, bar i at x = 4 + 11 (i - 33). The bars span 8 to 13, so with the margins
// of 10 and 20 pixels price p lies at y = 10 + 60 (13 - p).
class KLinePanalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(800, 14);
        nav.show();
        panel.resize(800, 330);
        panel.show();
        QObject::connect(&nav, &TimeThumb::sendComplateArg, [this](const ThreadDrawCompalteArge& a) { window = a; });
        render(nav);
        std::map<QDateTime, int> times;
        for (int i = 0; i < 100; ++i) times[day(i)] = 0;
        nav.setStockTimeMap(times);
        render(nav);

        for (int i = 0; i < 100; ++i) bars[day(i)] = bar(i, 11, 11.2, 11.3, 10.9);
        bars[day(80)] = bar(80, 10, 12, 13, 9);      // rising, holds the highest high
        bars[day(81)] = bar(81, 12, 10, 12.5, 9.5);  // falling
        bars[day(85)] = bar(85, 11, 11.2, 11.3, 8);  // holds the lowest low
    }

    static int xOf(int i) { return 4 + 11 * (i - 33); }
    static int yOf(double p) { return static_cast<int>(10 + 60 * (13 - p)); }

    void feed(const QList<MapTargetData>& series = {})
    {
        panel.getThreadDrawCompalteArge(window);
        panel.setKLineData(bars);
        panel.setTargetData(series);
    }

    static QList<MapTargetData> averages()
    {
        QList<MapTargetData> list;
        const QColor colors[] = {QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 0, 255)};
        for (int s = 0; s < 3; ++s) {
            MapTargetData m;
            TargetSeries values;
            for (int i = 0; i < 100; ++i) values[day(i)].value = 10.5 + 0.5 * s;
            m.setListData(values);
            m.setColor(colors[s]);
            m.setDispplayName("MA");
            m.setTargetDataName(QStringLiteral("MA%1").arg(5 * (s + 1)));
            list << m;
        }
        return list;
    }

    TimeThumb nav;
    KLinePanal panel;
    ThreadDrawCompalteArge window;
    QMap<QDateTime, KLineData> bars;
};

} // namespace

TEST_F(KLinePanalTest, CandlesArePaintedInTheirColoursAtTheNavigatorXAndScaleY)
{
    ASSERT_EQ(window.timeX.at(day(80)), xOf(80));
    feed();
    const QImage img = render(panel);
    savePng(img, "candles");

    // Rising: hollow body from close to open, outline in the rise colour, wicks to high and low.
    const int x = xOf(80);
    EXPECT_TRUE(isColor(img, x - 3, 130, kRise));
    EXPECT_TRUE(isColor(img, x + 3, 130, kRise));
    EXPECT_FALSE(isColor(img, x, 130, kRise));
    EXPECT_TRUE(isColorNear(img, x - 1, yOf(12), kRise)); // top edge at the close
    EXPECT_TRUE(isColor(img, x, 40, kRise));           // upper wick
    EXPECT_TRUE(isColor(img, x, 220, kRise));          // lower wick
    EXPECT_FALSE(isColor(img, x, yOf(13) - 3, kRise)); // nothing above the high

    // Falling: filled body from open to close.
    const int xf = xOf(81);
    for (int y : {yOf(12) + 1, 130, yOf(10) - 1}) EXPECT_TRUE(isColor(img, xf, y, kFall)) << y;
    EXPECT_TRUE(isColor(img, xf - 3, 130, kFall));
    EXPECT_TRUE(isColor(img, xf, 55, kFall)); // wick to 12.5
    EXPECT_FALSE(isColor(img, xf, yOf(9.5) + 5, kFall));

    // Bars left of the window are not drawn; the price axis column holds no candle.
    EXPECT_EQ(countColor(img, QRect(741, 0, 59, 330), kRise), 0);
}

TEST_F(KLinePanalTest, MaxAndMinMarkersPointFromTheirBars)
{
    feed();
    const QImage img = render(panel);
    // The max marker drops 10 px over 34 px to the right of the high; the min marker rises.
    EXPECT_GT(countColor(img, QRect(xOf(80) + 1, yOf(13), 33, 11), kText), 20);
    EXPECT_GT(countColor(img, QRect(xOf(85) + 1, yOf(8) - 10, 33, 11), kText), 20);
    EXPECT_EQ(countColor(img, QRect(xOf(80) - 40, yOf(13), 36, 8), kText), 0);

    // A high on the last bar near the axis turns the marker to the left.
    bars[day(99)] = bar(99, 11, 12, 14, 10.9);
    feed();
    const QImage left = render(panel);
    const double top = 10; // 14 is now the highest high
    EXPECT_GT(countColor(left, QRect(xOf(99) - 34, static_cast<int>(top), 33, 11), kText), 20);
    EXPECT_EQ(countColor(left, QRect(xOf(99) + 2, static_cast<int>(top), 740 - xOf(99) - 2, 11), kText), 0);
    savePng(left, "candles_markers");
}

// Once the pointer leaves the chart the navigator reports no cursor and the legend reads the
// newest bar in view instead of keeping the last one hovered or going blank.
TEST_F(KLinePanalTest, LegendReadsTheNewestBarOnceThePointerLeaves)
{
    MapTargetData ma;
    TargetSeries values;
    for (int i = 0; i < 100; ++i) values[day(i)].value = i;
    ma.setListData(values);
    ma.setDispplayName("MA");
    ma.setTargetDataName("MA5");
    QSignalSpy tips(&panel, &KLinePanal::sendTargetTooltip);
    pointAt(nav, QPoint(xOf(80) + 2, 5));
    nav.setShowFill(true);
    render(nav);
    feed({ma});
    panel.setCross(true);
    render(panel);
    ASSERT_GE(tips.count(), 1);
    auto tip = tips.last().at(0).value<TargetDataTooltipArg>();
    ASSERT_EQ(tip.items.size(), 1);
    EXPECT_EQ(tip.items.at(0).text, "MA5:80.00");

    nav.setShowFill(false);  // the host's leave
    render(nav);
    EXPECT_EQ(window.curX, -1);
    feed({ma});
    panel.setCross(false);
    render(panel);
    tip = tips.last().at(0).value<TargetDataTooltipArg>();
    EXPECT_EQ(tip.title, "MA");
    ASSERT_EQ(tip.items.size(), 1);
    EXPECT_EQ(tip.items.at(0).text, "MA5:99.00");
}

TEST_F(KLinePanalTest, CrossAndTooltipFollowTheBarUnderTheCursor)
{
    QSignalSpy tips(&panel, &KLinePanal::sendTargetTooltip);
    pointAt(nav, QPoint(xOf(80) + 2, 5)); // the host forwards the mouse over the chart
    nav.setShowFill(true);
    render(nav);
    ASSERT_EQ(window.curX, xOf(80));
    ASSERT_EQ(window.curTime, day(80));

    feed(averages());
    panel.setCross(true);
    moveMouse(panel, QPoint(300, 100));
    const QImage img = render(panel);
    savePng(img, "candles_cross");

    EXPECT_GT(countColor(img, QRect(0, 100, 740, 1), kCross), 300);           // horizontal line at the mouse
    EXPECT_GT(countColor(img, QRect(xOf(80), 260, 1, 70), kCross), 20);        // vertical line at the bar
    EXPECT_GT(countColor(img, QRect(740, 91, 59, 1), kCross), 50);             // price label outline
    EXPECT_GT(countColor(img, QRect(0, 0, 116, 18), kText), 10);               // tooltip title
    EXPECT_GT(countColor(img, QRect(60, 36, 55, 18), kRise), 3);               // code 1 value in red
    EXPECT_GT(countColor(img, QRect(60, 54, 55, 18), kFall), 3);               // code 2 value in green

    ASSERT_GE(tips.count(), 1);
    const auto tip = tips.last().at(0).value<TargetDataTooltipArg>();
    EXPECT_EQ(tip.title, "MA");
    ASSERT_EQ(tip.items.size(), 3);
    EXPECT_EQ(tip.items.at(0).text, "MA5:10.50");
    EXPECT_EQ(tip.items.at(2).text, "MA15:11.50");
    EXPECT_EQ(tip.items.at(1).color, QColor(0, 255, 255));

    // Red and green stay red and green whatever the convention.
    panel.setRedisUp(false);
    const QImage swapped = render(panel);
    EXPECT_GT(countColor(swapped, QRect(60, 36, 55, 18), QColor(255, 55, 55)), 3);
    // Rising candles are green now.
    EXPECT_TRUE(isColor(swapped, xOf(80) - 3, 130, QColor("#0fc351")));

    // A marked bar in the left 116 px moves the box to the right.
    ThreadDrawCompalteArge w = window;
    w.curX = xOf(40);
    w.curTime = day(40);
    panel.getThreadDrawCompalteArge(w);
    panel.setKLineData(bars);
    const QImage moved = render(panel);
    EXPECT_GT(countColor(moved, QRect(800 - 176, 0, 116, 18), kText), 10);
}

TEST_F(KLinePanalTest, KeyboardMarkerPutsTheLabelAtTheClose)
{
    ThreadDrawCompalteArge w = window;
    w.curX = xOf(80);
    w.curTime = day(80);
    w.keyStep = true;
    panel.getThreadDrawCompalteArge(w);
    panel.setKLineData(bars);
    panel.setCross(true);
    moveMouse(panel, QPoint(300, 300)); // the mouse does not matter in keyboard mode
    const QImage img = render(panel);
    EXPECT_GT(countColor(img, QRect(0, yOf(12) - 1, 740, 3), kCross), 300);
    EXPECT_EQ(countColor(img, QRect(0, 300, 500, 1), kCross), 0);
}

TEST_F(KLinePanalTest, NewWindowAsksForItsBarsAndDrawsNoneUntilAnswered)
{
    feed();
    QSignalSpy ask(&panel, &KLinePanal::sendDynamicTime);
    panel.getThreadDrawCompalteArge(window);
    ASSERT_EQ(ask.count(), 1);
    EXPECT_EQ(ask.at(0).at(0).toDateTime(), day(33));
    EXPECT_EQ(ask.at(0).at(1).toInt(), window.count);
    const QImage img = render(panel);
    EXPECT_EQ(countColor(img, img.rect(), kRise), 0);
    EXPECT_EQ(countColor(img, img.rect(), kFall), 0);

    // Clearing through the page's list of IClear keeps the window: new bars draw at once.
    panel.setKLineData(bars);
    IClear* clear = &panel;
    clear->clearUI();
    EXPECT_EQ(countColor(render(panel), img.rect(), kFall), 0);
    panel.setKLineData(bars);
    EXPECT_TRUE(isColor(render(panel), xOf(81), 130, kFall));
}

TEST_F(KLinePanalTest, DoubleClickOnACandleReportsItsTime)
{
    ThreadDrawCompalteArge w = window;
    w.curX = xOf(80);
    w.curTime = day(80);
    panel.getThreadDrawCompalteArge(w);
    panel.setKLineData(bars);
    render(panel);
    QSignalSpy clicks(&panel, &KLinePanal::sendDoubleClickTime);
    const auto dbl = [&](QPoint p) {
        QMouseEvent ev(QEvent::MouseButtonDblClick, p, panel.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
        QApplication::sendEvent(&panel, &ev);
    };
    dbl(QPoint(xOf(80), 100));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toDateTime(), day(80));
    dbl(QPoint(xOf(80), 300)); // below the low
    EXPECT_EQ(clicks.count(), 1);

    w.grade = 1; // no gap: double-click is off
    panel.getThreadDrawCompalteArge(w);
    panel.setKLineData(bars);
    dbl(QPoint(xOf(80), 100));
    EXPECT_EQ(clicks.count(), 1);
}

// In a dense window bars share pixels: each covers the earlier ones, whatever their colours.
TEST_F(KLinePanalTest, BarsSharingPixelsCoverEachOtherInTimeOrder)
{
    ThreadDrawCompalteArge w;
    w.grade = 1; // one-pixel bars
    w.count = 3;
    for (int i = 0; i < 3; ++i) w.timeX[day(i)] = 100;
    QMap<QDateTime, KLineData> dense;
    dense[day(0)] = bar(0, 9, 12, 13, 8);       // rising: 8 .. 13
    dense[day(1)] = bar(1, 12, 9, 12, 9);       // falling: 9 .. 12
    dense[day(2)] = bar(2, 10.2, 10.8, 11, 10); // rising: 10 .. 11
    panel.getThreadDrawCompalteArge(w);
    panel.setKLineData(dense);
    const QImage img = render(panel);
    // 8 .. 13 over 300 px: price p at y = 310 - 60 (p - 8).
    EXPECT_TRUE(isColor(img, 100, 160, kRise)); // 10.5: the last bar on top
    EXPECT_TRUE(isColor(img, 100, 220, kFall)); // 9.5: the second over the first
    EXPECT_TRUE(isColor(img, 100, 280, kRise)); // 8.5: the first alone
}

// Degenerate data must paint without dividing by zero or overflowing a coordinate.
TEST_F(KLinePanalTest, EmptyOneFlatAndInvalidDataPaint)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        QMap<QDateTime, KLineData> bars;
        bool candles;
    };
    QMap<QDateTime, KLineData> flat;
    for (int i = 33; i < 100; ++i) flat[day(i)] = bar(i, 10, 10, 10, 10, i % 2 ? -1 : 1);
    QMap<QDateTime, KLineData> invalid = bars;
    invalid[day(90)] = bar(90, nan, inf, inf, -inf);
    invalid[day(91)] = bar(91, 1e308, 1e308, 1e308, -1e308);
    const Case cases[] = {
        {"empty", {}, false},
        {"one", {{day(80), bar(80, 10, 12, 13, 9)}}, true},
        {"flat", flat, true},
        {"invalid", invalid, true},
    };
    for (const Case& c : cases) {
        panel.getThreadDrawCompalteArge(window);
        panel.setKLineData(c.bars);
        QList<MapTargetData> series = averages();
        TargetSeries odd;
        odd[day(50)].value = nan;
        odd[day(51)].value = inf;
        series[0].setListData(odd);
        panel.setTargetData(series);
        const QImage img = render(panel);
        savePng(img, QStringLiteral("candles_%1").arg(c.name));
        EXPECT_EQ(countColor(img, img.rect(), kRise) + countColor(img, img.rect(), kFall) > 0, c.candles) << c.name;
    }

    // Flat: the range is widened by 1 on each side; a flat bar with a negative rate falls.
    panel.getThreadDrawCompalteArge(window);
    panel.setKLineData(flat);
    const QImage img = render(panel);
    const int y10 = 10 + 150; // 9 .. 11 over 300 px
    EXPECT_TRUE(isColorNear(img, xOf(34), y10, kRise));
    EXPECT_TRUE(isColorNear(img, xOf(35), y10, kFall));
    EXPECT_TRUE(isColorNear(img, xOf(35) - 3, y10, kFall));
    EXPECT_TRUE(isColorNear(img, xOf(35) + 3, y10, kFall));

    // A panel no taller than its margins.
    panel.resize(800, 20);
    render(panel);
    panel.resize(800, 0);
    render(panel);
}
