#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/LoadingControle.h>
#include <SarvikChartLib/MoveShrMag.h>
#include <SarvikChartLib/PopupMessage.h>

#include "MouseUtil.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace ChartLibTest;

namespace {

class MoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.resize(1000, 700);
        panel = new QWidget(&frame);
        panel->setGeometry(100, 100, 200, 100);
        mover = new MoveShrMag(panel);
        mover->setMoveshr(true, true);
        mover->setBorderRect(QRect(10, 5, 150, 20)); // the title strip, clear of the edge zones
        MoveShrMag::setFrameRect(QRect(0, 0, 800, 600));
        frame.show();
    }
    QWidget frame;
    QWidget* panel;
    MoveShrMag* mover;
};

class Notice : public PopupMessage {
public:
    using PopupMessage::m_closeLabel;
    using PopupMessage::m_dragging;
    using PopupMessage::m_items;
    using PopupMessage::m_titleBorder;
    using PopupMessage::m_titleLabel;
    using PopupMessage::pushData;
    using PopupMessage::resetSize;
};

} // namespace

TEST_F(MoverTest, PressZones)
{
    struct Case {
        QPoint p;
        int kind;
    };
    for (const Case& c : {Case{{0, 50}, MoveShrMag::LEFT}, Case{{196, 50}, MoveShrMag::RIGHT},
                          Case{{199, 50}, MoveShrMag::RIGHT}, Case{{198, 1}, MoveShrMag::TOPRIGHT},
                          Case{{100, 0}, MoveShrMag::TOP}, Case{{1, 97}, MoveShrMag::BOTTOMLEFT},
                          Case{{100, 50}, MoveShrMag::NONE}}) {
        press(panel, c.p);
        EXPECT_EQ(mover->pressKind(), c.kind) << c.p.x() << "," << c.p.y();
        release(panel, c.p);
        EXPECT_EQ(mover->pressKind(), 0);
    }
}

TEST_F(MoverTest, DraggingStopsAtTheFrameUnlessMustMove)
{
    QSignalSpy raise(mover, &MoveShrMag::sigRaise);
    press(panel, {50, 10});
    EXPECT_EQ(raise.count(), 1);
    moveHeld(panel, {50 + 600, 10}); // left would be 700: inside (700 + 30 <= 800)
    EXPECT_EQ(panel->x(), 700);
    moveHeld(panel, {50 + 80, 10}); // left would be 780: past 770, stays
    EXPECT_EQ(panel->x(), 700);
    release(panel, {50, 10});

    mover->setMustmoved();
    press(panel, {50, 10});
    moveHeld(panel, {50 + 200, 10});
    EXPECT_EQ(panel->x(), 900);
    moveHeld(panel, {50, -500}); // never above the top
    EXPECT_EQ(panel->y(), 100);
}

// A press whose release never reached the panel (a box the click opened took it): moving the
// pointer with no button held neither drags nor resizes the panel.
TEST_F(MoverTest, APressWithoutItsReleaseDoesNotLeaveThePanelFollowingThePointer)
{
    const QRect before = panel->geometry();
    for (const QPoint at : {QPoint(50, 10), QPoint(196, 50)}) { // the title strip, the right edge
        press(panel, at);
        hover(panel, at + QPoint(300, 40));
        EXPECT_EQ(panel->geometry(), before) << at.x();
        hover(panel, at + QPoint(400, 60));
        EXPECT_EQ(panel->geometry(), before) << at.x();
        EXPECT_EQ(mover->pressKind(), 0);
    }
}

TEST_F(MoverTest, CornerAndEdgeResizing)
{
    panel->setMinimumSize(50, 60);
    press(panel, {197, 1}); // top-right
    moveHeld(panel, {197, -19});
    release(panel, {197, -19});
    EXPECT_EQ(panel->geometry(), QRect(100, 80, 200, 120));

    press(panel, {100, 1}); // top edge pulled down past the minimum height
    moveHeld(panel, {100, 90});
    release(panel, {100, 90});
    EXPECT_EQ(panel->geometry(), QRect(100, 80, 200, 120));
}

TEST_F(MoverTest, NoVerticalCursorWhenTheHeightIsFixed)
{
    hover(panel, {100, 1});
    EXPECT_EQ(panel->cursor().shape(), Qt::SizeVerCursor);
    panel->setFixedHeight(100);
    hover(panel, {100, 50});
    hover(panel, {100, 1});
    EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);
    hover(panel, {0, 50});
    EXPECT_EQ(panel->cursor().shape(), Qt::SizeHorCursor);
}

TEST(PopupMessageTest, DragByTheStripCloseByTheMark)
{
    Notice n;
    n.resetSize(12);
    n.setGeometry(300, 300, 260, 120);
    n.show();
    EXPECT_EQ(n.m_titleBorder->geometry(), QRect(0, 0, 260, 32));
    EXPECT_EQ(n.m_titleBorder->objectName(), "messageBorder");

    const QPoint onTitle = n.m_titleLabel->geometry().center();
    press(&n, onTitle);
    EXPECT_FALSE(n.m_dragging);
    release(&n, onTitle);
    press(&n, {150, 10});
    EXPECT_TRUE(n.m_dragging);
    moveHeld(&n, {170, 30});
    release(&n, {170, 30});
    EXPECT_EQ(n.pos(), QPoint(320, 320));

    press(&n, n.m_closeLabel->geometry().center());
    EXPECT_FALSE(n.isVisible());
}

TEST(PopupMessageTest, ResetSizeAndPushData)
{
    Notice n;
    n.resetSize(14);
    const QString sheet = n.m_titleLabel->styleSheet();
    EXPECT_EQ(sheet, "font-size:16px;color:#ffffff");
    n.resetSize(n.m_titleLabel->font().pixelSize()); // the size it has: no new sheet
    EXPECT_EQ(n.m_titleLabel->styleSheet(), sheet);
    n.show();
    n.resize(200, 100);
    EXPECT_EQ(n.m_titleBorder->height(), n.m_titleLabel->font().pixelSize() + 20);

    QFont f;
    f.setPixelSize(12);
    const QFontMetrics fm(f);
    Notice::pushData(QPen(Qt::white), f, "Filled 100 @ 8.88", 10, 20, fm, &n);
    ASSERT_EQ(n.m_items.size(), 1);
    EXPECT_EQ(n.m_items[0].points[0], QPoint(10, 20));
    EXPECT_EQ(n.m_items[0].points[1], QPoint(10 + fm.horizontalAdvance("Filled 100 @ 8.88"), 20 + fm.height()));
}

TEST(LoadingControleTest, AngleWrapsAndCancelButtonSignals)
{
    LoadingControle busy;
    EXPECT_DOUBLE_EQ(busy.angle(), 88.0);
    for (int i = 0; i < 271; ++i) busy.tick();
    EXPECT_DOUBLE_EQ(busy.angle(), 359.0);
    busy.tick();
    EXPECT_DOUBLE_EQ(busy.angle(), 360.0);
    busy.tick();
    EXPECT_DOUBLE_EQ(busy.angle(), 0.0);

    auto* cancel = busy.findChild<QPushButton*>("redFlatteningBtn");
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isHidden());
    QSignalSpy spy(&busy, &LoadingControle::SigCancel);
    cancel->click();
    EXPECT_EQ(spy.count(), 1);
}

TEST(LoadingControleTest, BlankTextDrawsNothingAboveTheRing)
{
    LoadingControle busy;
    busy.resize(200, 200);
    auto inkAbove = [&] {
        QImage img(busy.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        busy.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        int ink = 0;
        for (int y = 0; y < 100 - 30 - 2; ++y)
            for (int x = 0; x < 200; ++x)
                if (QColor(img.pixel(x, y)).lightness() < 128) ++ink;
        return ink;
    };
    busy.setText("   ");
    EXPECT_EQ(inkAbove(), 0);
    busy.setText("Loading");
    EXPECT_GT(inkAbove(), 0);
}
