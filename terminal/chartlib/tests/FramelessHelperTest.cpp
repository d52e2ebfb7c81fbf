#include <SarvikChartLib/BaseDialog.h>
#include <SarvikChartLib/CursorPosCalculator.h>
#include <SarvikChartLib/FramelessHelper.h>

#include "MouseUtil.h"

#include <gtest/gtest.h>

#include <QRubberBand>

using namespace ChartLibTest;

namespace {

class CountingWidget : public QWidget {
public:
    CountingWidget() { setWindowFlags(Qt::FramelessWindowHint); }
    int presses = 0;
protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class FramelessHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.setGeometry(100, 100, 400, 300);
        w.show();
        helper.activateOn(&w);
    }
    CountingWidget w;
    FramelessHelper helper;
};

} // namespace

TEST(CursorPosCalculatorTest, EdgeZonesAreInclusiveAndBorderPlusOneDeep)
{
    struct Case {
        QPoint p;
        bool left, right, top, bottom, topLeft, bottomRight;
    };
    const QRect frame(100, 100, 400, 300);
    const Case cases[] = {
        {{100, 250}, true, false, false, false, false, false},
        {{105, 250}, true, false, false, false, false, false},
        {{106, 250}, false, false, false, false, false, false},
        {{495, 250}, false, true, false, false, false, false},
        {{500, 250}, false, true, false, false, false, false}, // one past the frame
        {{300, 104}, false, false, true, false, false, false},
        {{102, 102}, true, false, true, false, true, false},
        {{499, 399}, false, true, false, true, false, true},
        {{300, 250}, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        CursorPosCalculator calc;
        calc.recalculate(c.p, frame);
        EXPECT_EQ(calc.m_bOnLeftEdge, c.left) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(calc.m_bOnRightEdge, c.right) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(calc.m_bOnTopEdge, c.top) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(calc.m_bOnBottomEdge, c.bottom) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(calc.m_bOnTopLeftEdge, c.topLeft);
        EXPECT_EQ(calc.m_bOnBottomRightEdge, c.bottomRight);
        EXPECT_EQ(calc.m_bOnEdges, c.left || c.right || c.top || c.bottom);
    }
}

TEST_F(FramelessHelperTest, EdgeCursorFollowsHoverAndComesBackOffTheEdge)
{
    hover(&w, {0, 150});
    EXPECT_EQ(w.cursor().shape(), Qt::SizeHorCursor);
    hover(&w, {5, 150});
    EXPECT_EQ(w.cursor().shape(), Qt::SizeHorCursor);
    hover(&w, {399, 299});
    EXPECT_EQ(w.cursor().shape(), Qt::SizeFDiagCursor);
    hover(&w, {6, 150});
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);

    hover(&w, {0, 150});
    w.showMaximized();
    hover(&w, {0, 150});
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor); // a maximised window never shows an edge cursor
}

TEST_F(FramelessHelperTest, TitleDragMovesAndEdgeDragResizes)
{
    press(&w, {50, 10});
    moveHeld(&w, {80, 30});
    release(&w, {80, 30});
    EXPECT_EQ(w.geometry(), QRect(130, 120, 400, 300));

    press(&w, {50, 100}); // below the title area
    moveHeld(&w, {90, 140});
    release(&w, {90, 140});
    EXPECT_EQ(w.pos(), QPoint(130, 120));

    press(&w, {399, 150}); // right edge
    moveHeld(&w, {449, 150});
    release(&w, {449, 150});
    EXPECT_EQ(w.geometry(), QRect(130, 120, 450, 300));
}

TEST_F(FramelessHelperTest, ResizeBelowMinimumKeepsTheStartingEdges)
{
    w.setMinimumSize(400, 300);
    press(&w, {1, 1});
    moveHeld(&w, {41, 31});
    release(&w, {41, 31});
    EXPECT_EQ(w.geometry(), QRect(100, 100, 400, 300));
}

TEST_F(FramelessHelperTest, RubberBandOnMoveAppliesTheGeometryAtRelease)
{
    helper.setRubberBandOnMove(true);
    press(&w, {50, 10});
    QRubberBand* band = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QRubberBand*>(top); b && b->isVisible()) band = b;
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->size(), QSize(400, 300));
    const QPoint bandStart = band->pos();
    moveHeld(&w, {70, 40});
    EXPECT_EQ(w.pos(), QPoint(100, 100));
    EXPECT_EQ(band->pos() - bandStart, QPoint(20, 30));
    const QRect bandAtRelease = band->geometry();
    release(&w, {70, 40});
    EXPECT_FALSE(band->isVisible());
    EXPECT_EQ(w.geometry(), bandAtRelease);
}

TEST_F(FramelessHelperTest, RightButtonNeitherMovesNorReachesTheWidget)
{
    press(&w, {50, 10}, Qt::RightButton);
    moveHeld(&w, {90, 50});
    release(&w, {90, 50}, Qt::RightButton);
    EXPECT_EQ(w.pos(), QPoint(100, 100));
    EXPECT_EQ(w.presses, 0);
}

TEST_F(FramelessHelperTest, ActivatingTwiceKeepsOneEntryAndRemovalLetsEventsThrough)
{
    helper.activateOn(&w);
    helper.removeFrom(&w);
    press(&w, {50, 10});
    EXPECT_EQ(w.presses, 1);
}

TEST_F(FramelessHelperTest, EachHelperKeepsItsOwnTitleHeight)
{
    helper.setTitleHeight(41);
    helper.setTitleHeight(0); // 0 keeps the value
    EXPECT_EQ(helper.titleHeight(), 41u);
    BaseDialog dialog; // sets 32 on its own helper only
    EXPECT_EQ(helper.titleHeight(), 41u);

    press(&w, {50, 38}); // inside 41, outside 32
    moveHeld(&w, {60, 48});
    release(&w, {60, 48});
    EXPECT_EQ(w.pos(), QPoint(110, 110));
}

TEST(FramelessHelperLifetime, AWidgetDestroyedBeforeItsHelperLeavesNoEntry)
{
    FramelessHelper helper;
    auto* w = new QWidget;
    helper.activateOn(w);
    delete w;
    QWidget other;
    helper.activateOn(&other); // would touch freed memory under the sanitizer if the entry stayed
    helper.setRubberBandOnMove(true);
}
