#include <KLineViewKit/TimerThumb.h>

#include "ChartTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <algorithm>
#include <utility>
#include <vector>

using namespace ChartTest;

namespace {

const QColor kTimerThumbText(201, 208, 214);
const QColor kBox(84, 96, 107);

// A 600-pixel axis with points every minute from 9:30 to 11:30: x = 60 + 4 i.
class TimerThumbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        axis.resize(600, 14);
        axis.show();
        QObject::connect(&axis, &TimerThumb::sendTimerArg, [this](const TimerThumbArg& a) {
            last = a;
            ++records;
        });
        render(axis);
    }

    void load(int points, int minutesApart = 1)
    {
        std::vector<QDateTime> times;
        for (int i = points - 1; i >= 0; --i) times.push_back(minute(i * minutesApart)); // any order
        axis.setAllTime(times);
    }

    TimerThumb axis{nullptr, false};
    TimerThumbArg last;
    int records = 0;
};

} // namespace

TEST_F(TimerThumbTest, PointsSpreadBetweenTheLabelColumnsWithHalfHourGrid)
{
    load(121);
    ASSERT_EQ(last.timeX.size(), 121u);
    EXPECT_EQ(last.timeX.at(minute(0)), 60);
    EXPECT_EQ(last.timeX.at(minute(120)), 540);
    EXPECT_EQ(last.gridX, (std::vector<int>{56, 180, 300, 420, 540}));
    EXPECT_EQ(last.curX, -1);

    const QImage img = render(axis);
    savePng(img, "timeaxis");
    const QRgb bg = img.pixel(599, 13);
    EXPECT_GT(countInk(img, QRect(60, 0, 40, 14), bg), 20);   // date at the first point
    EXPECT_EQ(countInk(img, QRect(170, 0, 25, 14), bg), 0);   // 10:00 skipped
    EXPECT_GT(countInk(img, QRect(285, 0, 40, 14), bg), 20);  // 10:30 labelled
    EXPECT_EQ(countInk(img, QRect(410, 0, 25, 14), bg), 0);   // 11:00 skipped
    EXPECT_GT(countInk(img, QRect(525, 0, 40, 14), bg), 20);  // the last point

    load(1);
    EXPECT_EQ(last.timeX.at(minute(0)), 60);
    EXPECT_TRUE(last.gridX.empty());
    load(2);
    EXPECT_EQ(last.timeX.at(minute(1)), 540);
    EXPECT_EQ(last.gridX, std::vector<int>{60 - 480});
    load(0);
    EXPECT_TRUE(last.timeX.empty());
    render(axis);

    // Two days: a grid line at the first point of each date.
    std::vector<QDateTime> days;
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < 5; ++i) days.push_back(QDateTime(QDate(2024, 3, 4 + d), QTime(10, i)));
    axis.setDayCount(2);
    axis.setAllTime(days);
    EXPECT_EQ(last.gridX.size(), 2u);
    EXPECT_EQ(last.gridX.back(), last.timeX.at(days[5]));
}

// Runs of inked columns, split where at least `gap` blank columns lie between them.
std::vector<std::pair<int, int>> inkRuns(const QImage& img, int gap)
{
    const QRgb bg = img.pixel(img.width() - 1, img.height() - 1);
    std::vector<std::pair<int, int>> runs;
    int blank = gap;
    for (int x = 0; x < img.width(); ++x) {
        if (countInk(img, QRect(x, 0, 1, img.height()), bg) == 0) {
            ++blank;
            continue;
        }
        if (blank >= gap || runs.empty())
            runs.push_back({x, x});
        else
            runs.back().second = x;
        blank = 0;
    }
    return runs;
}

TEST_F(TimerThumbTest, NarrowAxesLeaveOutTheLabelsThatDoNotFit)
{
    // A whole day, 9:30 to 15:00 with the lunch break, on axes from wide to the four-chart
    // window's narrow ones: labels never run into each other, the date always shows.
    std::vector<QDateTime> times;
    for (int i = 0; i <= 120; ++i) times.push_back(minute(i));
    for (int i = 0; i <= 120; ++i) times.push_back(QDateTime(QDate(2024, 3, 4), QTime(13, 0)).addSecs(60 * i));
    int widest = 0;
    for (int width : {800, 400, 260, 180, 120}) {
        SCOPED_TRACE(width);
        axis.resize(width, 14);
        axis.setAllTime(times);
        const QImage img = render(axis);
        const auto runs = inkRuns(img, 3);
        ASSERT_FALSE(runs.empty());
        int runWidest = 0;
        for (const auto& r : runs) runWidest = std::max(runWidest, r.second - r.first + 1);
        // The wide axis has room for every label: its widest run is one label.
        if (width == 800) widest = runWidest;
        EXPECT_LE(runWidest, widest) << "two labels ran into each other";
        if (width == 800) {
            EXPECT_GE(runs.size(), 4u);
        }
    }
    // Several days: one date per day, as many as fit.
    std::vector<QDateTime> days;
    for (int d = 0; d < 5; ++d)
        for (int i = 0; i < 60; ++i) days.push_back(QDateTime(QDate(2024, 3, 4 + d), QTime(10, 0)).addSecs(60 * i));
    axis.setDayCount(5);
    for (int width : {800, 150}) {
        SCOPED_TRACE(width);
        axis.resize(width, 14);
        axis.setAllTime(days);
        const auto runs = inkRuns(render(axis), 3);
        int runWidest = 0;
        for (const auto& r : runs) runWidest = std::max(runWidest, r.second - r.first + 1);
        EXPECT_LE(runWidest, widest);
        if (width == 800) {
            EXPECT_EQ(runs.size(), 5u);
        }
    }
}

// Each key press moves the cursor one point, and the record it publishes already carries that
// point, so the panels' line and the axis box move together; repaints move nothing.
TEST_F(TimerThumbTest, KeyStepsMoveTheCursorOncePerPressAndPublishIt)
{
    load(121);
    axis.setKeyLeftOrRight(1); // from no cursor: the first point
    EXPECT_EQ(last.keyStep, 1);
    EXPECT_EQ(last.curX, 60);
    EXPECT_EQ(last.curTime, minute(0));
    render(axis);
    render(axis);
    axis.setKeyLeftOrRight(1);
    EXPECT_EQ(last.curX, 64);
    EXPECT_EQ(last.curTime, minute(1));
    render(axis);
    render(axis);
    axis.setKeyLeftOrRight(-1);
    EXPECT_EQ(last.curX, 60);
    const QImage img = render(axis);
    EXPECT_TRUE(isColor(img, 61, 2, kBox)); // the cursor box shows while stepping
    axis.setIsCross(true);
    EXPECT_EQ(last.curX, 60);
    EXPECT_TRUE(last.isCross);

    axis.setKeyLeftOrRight(-1); // at the first point: stays
    EXPECT_EQ(last.curX, 60);

    load(121); // a new layout clears the cursor; a left step from none goes to the last point
    EXPECT_EQ(last.curX, -1);
    axis.setKeyLeftOrRight(-1);
    EXPECT_EQ(last.curX, 540);
    axis.setKeyLeftOrRight(1); // at the last point: stays
    EXPECT_EQ(last.curX, 540);
    const QImage end = render(axis);
    EXPECT_TRUE(isColor(end, 538, 2, kBox)); // near the right end the box lies left of the cursor
    EXPECT_FALSE(isColor(end, 542, 2, kBox));
    savePng(end, "timeaxis_cursor");
}

// The cursor's box over an axis label hides that label: no end of it shows beside the box.
TEST_F(TimerThumbTest, TheCursorBoxHidesTheLabelItCovers)
{
    load(121);
    const QImage plain = render(axis);
    const QRgb bg = plain.pixel(599, 13);
    ASSERT_GT(countInk(plain, QRect(285, 0, 40, 14), bg), 20);  // 10:30 labelled
    for (int step = 0; step <= 59; ++step) axis.setKeyLeftOrRight(1);            // minute 59, x = 296
    ASSERT_EQ(last.curX, 296);
    const QImage img = render(axis);
    int left = -1, right = -1;
    for (int x = 0; x < img.width(); ++x)
        if (isColor(img, x, 2, kBox)) {
            if (left < 0) left = x;
            right = x;
        }
    ASSERT_GE(left, 0);
    EXPECT_EQ(countInk(img, QRect(left - 20, 0, 20, 14), bg), 0);
    EXPECT_EQ(countInk(img, QRect(right + 1, 0, 20, 14), bg), 0);
}

TEST_F(TimerThumbTest, MouseCursorTakesTheNearestPointBetweenTheColumns)
{
    load(121);
    QSignalSpy published(&axis, &TimerThumb::sendTimerArg);
    pointAt(axis, QPoint(62, 5)); // 60 and 64 are equally near: the earlier wins
    axis.mouseMove();
    EXPECT_EQ(last.curX, 60);
    EXPECT_EQ(last.keyStep, 0);
    axis.setIsCross(true);
    axis.setIsCross(true); // unchanged: nothing published
    EXPECT_EQ(published.count(), 2);

    // Each move the host reports publishes the point under the mouse at once.
    pointAt(axis, QPoint(301, 5));
    axis.mouseMove();
    EXPECT_EQ(last.curTime, minute(60));
    EXPECT_EQ(last.curX, 300);

    pointAt(axis, QPoint(30, 5)); // over the label column: no cursor
    axis.mouseMove();
    EXPECT_EQ(last.curX, -1);

    // The box is hidden while the mouse is over the axis itself.
    moveMouse(axis, QPoint(301, 5));
    EXPECT_EQ(last.curX, 300);
    const QImage img = render(axis);
    EXPECT_EQ(countColor(img, img.rect(), kBox), 0);
}
