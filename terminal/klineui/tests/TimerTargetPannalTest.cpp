#include <KLineViewKit/TimerTargetPannal.h>

#include "ChartTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

using namespace ChartTest;

namespace {

const QColor kRed(255, 61, 61);
const QColor kGreen(15, 195, 81);
const QColor kNeutral(0x49, 0x53, 0x63);
const QColor kTimerTargetPannalCross(87, 107, 131);
const QColor kGrid(38, 43, 46);

// Ten points at x = 60 + 60 i on an 800 x 200 panel.
TimerThumbArg axis(int marked = -1, int keyStep = 0)
{
    TimerThumbArg a;
    for (int i = 0; i < 10; ++i) a.timeX[minute(i)] = 60 + 60 * i;
    a.gridX = {60 + 60 * 5};
    if (marked >= 0) {
        a.curX = 60 + 60 * marked;
        a.curTime = minute(marked);
        a.keyStep = keyStep;
    }
    return a;
}

MapTargetData series(TargetDataTypeEnum type, bool isMain, const std::vector<double>& values,
                     const QColor& color = Qt::white)
{
    MapTargetData m;
    TargetSeries d;
    for (size_t i = 0; i < values.size(); ++i) {
        d[minute(static_cast<int>(i))].value = values[i];
        d[minute(static_cast<int>(i))].colorType = static_cast<int>(i % 3);
    }
    m.setListData(d);
    m.setType(type);
    m.setColor(color);
    m.isMain = isMain;
    return m;
}

class TimerTargetPannalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(800, 200);
        panel.show();
    }
    TimerTargetPannal panel;
};

} // namespace

TEST_F(TimerTargetPannalTest, SticksAndMainLineUseTheirOwnScales)
{
    // Volumes 0 .. 900 on the sub axis (bottom margin 0), a line 10 .. 11 on the main axis.
    QList<MapTargetData> list;
    list << series(TargetDataRect, false, {0, 300, 900, 450, 900, 100, 200, 300, 400, 500});
    list << series(TargetDataPath, true, {10, 10.5, 11, 10.5, 10, 10.2, 10.4, 10.6, 10.8, 10.9});
    panel.setData(axis(), list);
    const QImage img = render(panel);
    savePng(img, "timeshare_indicator");

    // Sticks from the value down to the bottom, coloured by their type code (i % 3).
    // The highest label (y = 11, seven row pitches up) reads 900: sticks scale to it.
    EXPECT_TRUE(isColor(img, 60 + 60 * 2, 150, kGreen));  // code 2, 900: from y = 11
    EXPECT_TRUE(isColorNear(img, 60 + 60 * 2, 12, kGreen));
    EXPECT_FALSE(isColor(img, 60 + 60 * 2, 8, kGreen));
    EXPECT_TRUE(isColor(img, 60 + 60 * 1, 150, kRed));    // code 1, 300: from y = 137
    EXPECT_FALSE(isColor(img, 60 + 60 * 1, 134, kRed));
    EXPECT_TRUE(isColor(img, 60 + 60 * 3, 150, kNeutral)); // code 0
    EXPECT_EQ(countColor(img, QRect(58, 0, 5, 200), kNeutral), 0); // 0 rounds to the bottom: nothing

    // The main line has its own range with margins of 5: 11 at y = 5, 10 at y = 195.
    EXPECT_TRUE(isColorNear(img, 60 + 60 * 2, 5, Qt::white));
    EXPECT_TRUE(isColorNear(img, 60 + 60 * 4, 195, Qt::white));
    EXPECT_GT(countColor(img, QRect(60, 0, 680, 200), kGrid), 500);
}

// Every minute of a past day trades the same volume: the sticks end at the highest grid line,
// whose label reads their value, not above it.
TEST_F(TimerTargetPannalTest, EqualVolumesStayUnderTheAxisTopLabel)
{
    for (int height : {200, 168, 90}) {
        panel.resize(800, height);
        panel.setData(axis(), {series(TargetDataRect, false, std::vector<double>(10, 4600.0))});
        const QImage img = render(panel);
        int gridTop = -1, stickTop = -1;
        for (int y = 0; y < img.height() && (gridTop < 0 || stickTop < 0); ++y) {
            if (gridTop < 0 && isColor(img, 90, y, kGrid)) gridTop = y;
            if (stickTop < 0 && isColor(img, 60 + 60 * 1, y, kRed)) stickTop = y;
        }
        ASSERT_GE(gridTop, 0) << height;
        ASSERT_GE(stickTop, 0) << height;
        EXPECT_GE(stickTop, gridTop) << height;
        EXPECT_LE(stickTop, gridTop + 1) << height;
    }
}

TEST_F(TimerTargetPannalTest, CrossFollowsTheMouseOrOnlyMarksTheKeyPoint)
{
    panel.setData(axis(4, 0), {series(TargetDataLine, false, {-3, 5, 1, -1})});
    panel.setPaintCross(true);
    moveMouse(panel, QPoint(400, 120));
    QImage img = render(panel);
    EXPECT_GT(countColor(img, QRect(60 + 60 * 4, 0, 1, 200), kTimerTargetPannalCross), 50);
    EXPECT_GT(countColor(img, QRect(70, 120, 600, 1), kTimerTargetPannalCross), 200);
    EXPECT_GT(countColor(img, QRect(1, 111, 59, 1), kTimerTargetPannalCross), 40); // left label outline

    panel.getThreadDrawCompalteArge(axis(4, 1));
    img = render(panel);
    savePng(img, "timeshare_indicator_cross");
    EXPECT_GT(countColor(img, QRect(60 + 60 * 4, 0, 1, 200), kTimerTargetPannalCross), 50);
    EXPECT_EQ(countColor(img, QRect(70, 120, 220, 1), kTimerTargetPannalCross), 0);
    // Histogram -5 .. 5: positive values red above the zero line, negative green below.
    EXPECT_TRUE(isColor(img, 60 + 60, 60, kRed));
    EXPECT_TRUE(isColor(img, 60, 130, kGreen));

    panel.setPaintCross(false);
    img = render(panel);
    EXPECT_EQ(countColor(img, QRect(60 + 60 * 4, 0, 1, 200), kTimerTargetPannalCross), 0);
}

TEST_F(TimerTargetPannalTest, EmptyTinyAndInvalidDataPaint)
{
    TimerTargetPannal fresh;
    fresh.resize(800, 200);
    panel.setData(axis(3), {});
    panel.setPaintCross(true);
    EXPECT_EQ(render(panel), render(fresh)); // neither grid nor cross

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int h : {200, 10, 5, 0}) {
        panel.resize(800, h);
        for (auto type : {TargetDataRect, TargetDataPath, TargetDataLine}) {
            panel.setTargetData({series(type, false, {7, 7}), series(type, true, {nan, 1e308, -1e308})});
            render(panel);
        }
    }
    panel.clearUI();
    panel.resize(800, 200);
    EXPECT_EQ(render(panel), render(fresh));
}

// A panel kept through pushes paints pixel for pixel what a new panel given the same state
// paints: its kept picture is drawn again wherever the values, the scales or the axis moved.
TEST_F(TimerTargetPannalTest, RepaintsThroughPushesLookLikeANewPanelWithTheSameState)
{
    TimerThumbArg wide;
    for (int i = 0; i < 220; ++i) wide.timeX[minute(i)] = 60 + 3 * i;
    wide.gridX = {60 + 3 * 110};
    std::vector<double> volumes;
    std::vector<double> line;
    for (int i = 0; i < 150; ++i) {
        volumes.push_back(100 + (i * 37) % 400);
        line.push_back(10 + 0.01 * (i % 30));
    }
    TimerThumbArg now = wide;
    QSize size(800, 200);
    bool cross = false;
    const auto list = [&] {
        return QList<MapTargetData>{series(TargetDataRect, false, volumes), series(TargetDataPath, true, line)};
    };
    panel.setData(now, list());
    render(panel);

    struct Step {
        const char* name;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"the newest volume grows", [&] { volumes.back() += 50; }},
        {"a minute is added",
         [&] {
             volumes.push_back(220);
             line.push_back(10.1);
         }},
        {"a volume above the others moves the scale", [&] { volumes.back() = 5000; }},
        {"a volume in the middle changes", [&] { volumes[60] = 10; }},
        {"the line moves in the middle", [&] { line[70] = 10.2; }},
        {"the newest minute is taken back",
         [&] {
             volumes.pop_back();
             line.pop_back();
         }},
        {"the first minute changes", [&] { volumes[0] = 300; }},
        {"a volume has no value", [&] { volumes[140] = std::numeric_limits<double>::quiet_NaN(); }},
        {"the cross-hair",
         [&] {
             now.curX = now.timeX.at(minute(40));
             now.curTime = minute(40);
             now.keyStep = 1;
             cross = true;
         }},
        {"the axis moves",
         [&] {
             for (auto& t : now.timeX) t.second += 1;
         }},
        {"the panel is resized", [&] { size = QSize(760, 180); }},
        {"a push after it", [&] { volumes[100] = 480; }},
    };
    for (const Step& step : steps) {
        step.apply();
        panel.resize(size);
        panel.setPaintCross(cross);
        panel.setData(now, list());
        TimerTargetPannal fresh;
        fresh.resize(size);
        fresh.show();
        fresh.setData(now, list());
        fresh.setPaintCross(cross);
        EXPECT_EQ(differingPixels(render(panel), render(fresh)), 0) << step.name;
    }
}

// The volume axis writes whole counts whole: under the first unit, sticks given as counts
// (format 0) label "4600" where a series of decimals labels "4600.00"; once the unit shortens
// them, both read alike ("3.45" over the unit).
TEST_F(TimerTargetPannalTest, CountsLabelWholeUntilAUnitShortensThem)
{
    const auto leftLabelsStart = [this](double volume, int format) {
        MapTargetData sticks = series(TargetDataRect, false, std::vector<double>(10, volume));
        sticks.setFomart(format);
        panel.setData(axis(), {sticks});
        const QImage img = render(panel);
        const QRgb background = rgb(img, 2, 2);
        // The left labels are right-aligned against the plot: the first inked column.
        for (int x = 0; x < 50; ++x)
            if (countInk(img, QRect(x, 0, 1, img.height() - 20), background) > 0) return x;
        return 50;
    };
    const int counts = leftLabelsStart(4600, 0);
    const int decimals = leftLabelsStart(4600, 2);
    EXPECT_LT(counts, 50) << "no label drawn";
    EXPECT_GE(counts - decimals, 8) << "a count is labelled with decimals";
    EXPECT_EQ(leftLabelsStart(34500, 0), leftLabelsStart(34500, 2));
}
