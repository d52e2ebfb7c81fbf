#include <KLineViewKit/TimeThumb.h>
#include <KLineViewKit/TimeThumbThread.h>

#include "ChartTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

using namespace ChartTest;

namespace {

// A 400-pixel navigator: 340 pixels hold bars; grade 7 (7 + 4) gives 31 slots, the first at 4.
class TimeThumbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(400, 14);
        nav.show();
        QObject::connect(&nav, &TimeThumb::sendComplateArg, [this](const ThreadDrawCompalteArge& a) {
            last = a;
            ++records;
        });
        render(nav); // delivers the pending resize so that later paints keep the window
    }

    void load(int bars)
    {
        std::map<QDateTime, int> times;
        for (int i = 0; i < bars; ++i) times[day(i)] = i;
        nav.setStockTimeMap(times);
        paint();
    }

    void paint() { image = render(nav); }

    void mouse(QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent ev(type, QPointF(x, 5), nav.mapToGlobal(QPoint(x, 5)), button,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(&nav, &ev);
    }

    TimeThumb nav;
    ThreadDrawCompalteArge last;
    int records = 0;
    QImage image;
};

} // namespace

TEST_F(TimeThumbTest, WindowShowsNewestBarsAndMapsEachToItsSlot)
{
    load(100);
    EXPECT_EQ(last.count, 31);
    EXPECT_EQ(last.grade, 7);
    EXPECT_EQ(last.startTime, day(69));
    ASSERT_EQ(last.timeX.size(), 31u);
    EXPECT_EQ(last.timeX.at(day(69)), 4);
    EXPECT_EQ(last.timeX.at(day(99)), 4 + 30 * 11);
    EXPECT_EQ(last.barX.front(), 4);
    EXPECT_EQ(last.curX, -1);

    load(10); // fewer bars than slots: starts at the earliest, the other slots stay empty
    EXPECT_EQ(last.startTime, day(0));
    EXPECT_EQ(last.timeX.size(), 10u);
    EXPECT_EQ(last.count, 31);

    load(0); // no bars: slots still laid out, a record without times
    EXPECT_EQ(last.count, 31);
    EXPECT_TRUE(last.timeX.empty());

    nav.resize(20, 14); // narrower than one slot: still one slot
    load(5);
    EXPECT_EQ(last.count, 1);
    EXPECT_EQ(last.timeX.size(), 1u);
    savePng(image, "navigator");
}

TEST_F(TimeThumbTest, DragMovesTheWindowByBarWidthsLessOneWithinTheHistory)
{
    load(100);
    mouse(QEvent::MouseButtonPress, 100);
    struct Step {
        int x;
        QDateTime start;
    };
    // Bar width at grade 7 is 7 px; the path of the mouse does not matter, only the offset.
    const Step steps[] = {
        {110, day(69)}, // one width: free travel
        {121, day(67)}, // three widths right: two bars older
        {107, day(69)}, // back to one width: the origin again
        {79, day(71)}, // three widths left: two bars newer
        {0, day(82)},  // -14 widths
    };
    for (const Step& s : steps) {
        mouse(QEvent::MouseMove, s.x, Qt::NoButton);
        paint();
        EXPECT_EQ(last.startTime, s.start) << s.x;
        EXPECT_EQ(last.curX, -1); // dragging marks no bar
    }
    mouse(QEvent::MouseButtonRelease, 0);

    // A long drag to the left leaves only the newest bar; a long drag right stops at the first.
    mouse(QEvent::MouseButtonPress, 330);
    mouse(QEvent::MouseMove, 0, Qt::NoButton);
    paint();
    EXPECT_EQ(last.startTime, day(99));
    EXPECT_EQ(last.timeX.size(), 1u);
    mouse(QEvent::MouseButtonRelease, 0);
    mouse(QEvent::MouseButtonPress, 0);
    mouse(QEvent::MouseMove, 339, Qt::NoButton);
    paint();
    mouse(QEvent::MouseButtonRelease, 339);
    mouse(QEvent::MouseButtonPress, 0);
    mouse(QEvent::MouseMove, 339, Qt::NoButton);
    paint();
    mouse(QEvent::MouseButtonRelease, 339);
    mouse(QEvent::MouseButtonPress, 0);
    mouse(QEvent::MouseMove, 339, Qt::NoButton);
    paint();
    EXPECT_EQ(last.startTime, day(0));
}

TEST_F(TimeThumbTest, ZoomChangesGradeWithinLimitsAndReanchorsAtNewestBars)
{
    QSignalSpy dynamic(&nav, &TimeThumb::senDynamicTime);
    load(40);
    nav.zoomOut();
    paint();
    EXPECT_EQ(last.grade, 8); // 9 + 5: 24 slots
    EXPECT_EQ(last.count, 24);
    EXPECT_EQ(last.startTime, day(16));

    for (int i = 0; i < 10; ++i) nav.zoomOut();
    EXPECT_EQ(nav.getGrade(), 13);

    for (int i = 0; i < 20; ++i) nav.zoomIn();
    EXPECT_EQ(nav.getGrade(), 0); // day period may reach grade 0
    paint();
    EXPECT_EQ(last.count, 341); // one pixel per bar, the whole history at once
    EXPECT_EQ(last.timeX.size(), 40u);
    EXPECT_EQ(last.timeX.at(day(39)), 39);

    nav.setStockType(StockMinute1); // raises the grade to 3
    EXPECT_EQ(nav.getGrade(), 3);
    nav.zoomIn();
    nav.zoomIn();
    nav.zoomIn();
    EXPECT_EQ(nav.getGrade(), 1); // minute periods stop at 1

    // Zooming at a window that starts within the loaded bars asks for older ones.
    load(10);
    dynamic.clear();
    nav.zoomOut();
    paint();
    ASSERT_EQ(dynamic.count(), 1);
    EXPECT_EQ(dynamic.at(0).at(0).toDateTime(), day(0));
    paint(); // a later repaint does not ask again
    EXPECT_EQ(dynamic.count(), 1);
}

// Each arrow press moves the marker one bar, however often the strip repaints in between.
TEST_F(TimeThumbTest, ArrowStepsApplyOncePerPressNotOnEveryRepaint)
{
    load(100);
    nav.moveRight();
    paint();
    EXPECT_TRUE(last.keyStep);
    EXPECT_EQ(last.curX, 4); // the first press only marks the first visible bar
    EXPECT_EQ(last.curTime, day(69));
    paint();
    paint();
    EXPECT_EQ(last.curTime, day(69));

    nav.moveRight();
    nav.moveRight();
    paint();
    paint();
    EXPECT_EQ(last.curTime, day(71));
    EXPECT_EQ(last.curX, 4 + 2 * 11);
    EXPECT_EQ(nav.getCurrentTime(), day(71));

    for (int i = 0; i < 3; ++i) nav.moveLeft();
    paint();
    EXPECT_EQ(last.curTime, day(68)); // stepped past the left edge: the window scrolls one bar
    EXPECT_EQ(last.startTime, day(68));
    EXPECT_EQ(last.curX, 4);

    for (int i = 0; i < 40; ++i) nav.moveRight();
    paint();
    EXPECT_EQ(last.curTime, day(99)); // never past the newest bar
    EXPECT_EQ(last.startTime, day(69));
    EXPECT_EQ(last.curX, 4 + 30 * 11);
    savePng(image, "navigator_marker");
}

TEST_F(TimeThumbTest, NewBarsScrollAFullWindowOnlyWhenItShowsTheNewest)
{
    load(100);
    auto* drawer = nav.findChild<TimeThumbThread*>();
    ASSERT_NE(drawer, nullptr);
    QSignalSpy repaint(drawer, &TimeThumbThread::update);

    nav.addStockTime({day(100)});
    paint();
    EXPECT_EQ(repaint.count(), 1);
    EXPECT_EQ(last.startTime, day(70));
    EXPECT_EQ(last.timeX.count(day(100)), 1u);

    // Scrolled back: a new newest bar changes nothing on screen.
    mouse(QEvent::MouseButtonPress, 100);
    mouse(QEvent::MouseMove, 100 + 7 * 6, Qt::NoButton);
    paint();
    mouse(QEvent::MouseButtonRelease, 100);
    ASSERT_EQ(last.startTime, day(65));
    repaint.clear();
    nav.addStockTime({day(101)});
    EXPECT_EQ(repaint.count(), 0);
    paint();
    EXPECT_EQ(last.startTime, day(65));

    nav.addStockTime({day(70)}); // inside the window
    EXPECT_EQ(repaint.count(), 1);
    nav.addStockTime({day(-5)}); // before the window
    EXPECT_EQ(repaint.count(), 1);
}

TEST_F(TimeThumbTest, FillBoxMarksTheBarNearestTheHostPoint)
{
    load(100);
    pointAt(nav, QPoint(50, 5));
    nav.setShowFill(true);
    paint();
    EXPECT_EQ(last.curX, 48); // slots at 37 and 48: 48 is nearer to 50
    EXPECT_EQ(last.curTime, day(73));
    EXPECT_EQ(countColor(image, QRect(48, 0, 106, 14), QColor(84, 96, 107)) > 500, true);

    pointAt(nav, QPoint(330, 5)); // near the right edge the box flips left of the point
    nav.setShowFill(true);
    paint();
    EXPECT_EQ(last.curX, 334);
    EXPECT_TRUE(isColor(image, 330 - 106 + 2, 1, QColor(84, 96, 107)));
    EXPECT_FALSE(isColor(image, 336, 1, QColor(84, 96, 107)));

    pointAt(nav, QPoint(350, 5)); // right of the bars: no mark
    nav.setShowFill(true);
    paint();
    EXPECT_EQ(last.curX, -1);
}

TEST_F(TimeThumbTest, ArrowKeysOnTheStripAreSwallowed)
{
    load(100);
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier);
        ev.ignore();
        QApplication::sendEvent(&nav, &ev);
        EXPECT_TRUE(ev.isAccepted()) << key;
    }
    paint();
    EXPECT_EQ(last.curX, -1);
    EXPECT_EQ(nav.getGrade(), 7);
}
