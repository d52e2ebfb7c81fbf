#include "HoverTierWidget.h"
#include "PaintThird.h"
#include "ThirdTierWidget.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kPixel = 14;

QList<TierItem> entries(int n, const QString& prefix = QStringLiteral("Blk"))
{
    QList<TierItem> out;
    for (int i = 0; i < n; ++i) {
        TierItem t;
        t.key = t.text = prefix + QString::number(i);
        t.block = std::make_shared<BlockItem>();
        out.append(t);
    }
    return out;
}

struct Layout {
    bool titleChosen = true;
    int titleHeight = 0, width = 0, visible = 0;
};

Layout layOut(PaintThird& list, QList<TierItem>& items, bool isCurrent = true)
{
    Layout l;
    list.setItems(l.titleChosen, isCurrent, 3, l.titleHeight, l.width, l.visible, items);
    return l;
}

TEST(ThirdTierPopup, ColumnsAndHeightFollowTheNumberOfSubBlocks)
{
    PaintThird list(kPixel);
    QFont font;
    font.setPixelSize(kPixel);
    const int w8 = QFontMetrics(font).horizontalAdvance(QStringLiteral("用于测试名字宽度"));
    const int r = kPixel + 4;
    struct Case {
        int n;
        int width;
        int contentHeight;
        int visible;
    } cases[] = {
        {13, w8 + 40, 13 * (r + 10), 13 * (r + 10)},
        {14, 2 * w8 + 60, 7 * (r + 10), 7 * (r + 10)},
        {27, 2 * w8 + 60, 14 * (r + 10), 14 * (r + 10)},
        {28, 2 * w8 + 60, 14 * (r + 10), 14 * kPixel + 206},
        {0, w8 + 40, 0, 0},
    };
    for (const Case& c : cases) {
        QList<TierItem> items = entries(c.n);
        const Layout l = layOut(list, items);
        EXPECT_EQ(l.titleHeight, kPixel + 24) << c.n;
        EXPECT_EQ(l.width, c.width) << c.n;
        EXPECT_EQ(list.height(), c.contentHeight) << c.n;
        EXPECT_EQ(l.visible, c.visible) << c.n;
        if (c.n >= 14) {
            EXPECT_EQ(list.paintItems()[0].rect.left(), 20);
            EXPECT_EQ(list.paintItems()[1].rect.left(), c.width / 2);
        }
    }
}

TEST(ThirdTierPopup, LongNamesWrapOnceAndPushTheirRow)
{
    PaintThird list(kPixel);
    QList<TierItem> items = entries(15);
    items[2].key = QString(10000, QChar(0x6D4B));  // a 10,000-character name
    const Layout l = layOut(list, items);
    const QStringList lines = items[2].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size() + lines[1].size(), 10000);
    const int r = kPixel + 4;
    // Row 1 (entries 2 and 3) is two lines high although entry 3 is one line.
    EXPECT_EQ(list.paintItems()[2].rect.height(), 2 * r);
    EXPECT_EQ(list.paintItems()[4].rect.top(), (r + 10) + (2 * r + 10));
    EXPECT_GT(l.width, 0);
}

TEST(ThirdTierPopup, ChoiceMarksAndPresses)
{
    PaintThird list(kPixel);
    list.resize(400, 400);
    QList<TierItem> items = entries(5);
    // Nothing chosen in the current block: the first is drawn chosen, the title is not lit.
    Layout l = layOut(list, items, true);
    EXPECT_FALSE(l.titleChosen);
    EXPECT_TRUE(list.paintItems()[0].item.selected);
    EXPECT_FALSE(items[0].selected);
    // The first sub-block chosen lights the title.
    items[0].selected = true;
    l = layOut(list, items, true);
    EXPECT_TRUE(l.titleChosen);

    QSignalSpy pressed(&list, &PaintThird::sigmPressed);
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.paintItems()[0].rect.center());  // already chosen
    QTest::mouseClick(&list, Qt::LeftButton, {}, {2, 2});                               // beside every entry
    EXPECT_TRUE(pressed.isEmpty());
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.paintItems()[2].rect.center());
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed[0][0].toString(), QStringLiteral("Blk2"));
    EXPECT_EQ(pressed[0][1].toInt(), 2);
    EXPECT_EQ(pressed[0][2].toInt(), 3);
}

TEST(ThirdTierPopup, PopupWithoutEntriesIsOnlyItsTitle)
{
    ThirdTierWidget popup;
    QList<TierItem> none;
    popup.showItems(0, true, QStringLiteral("Block"), none);
    EXPECT_TRUE(popup.list()->paintItems().isEmpty());
    EXPECT_EQ(popup.height(), ScreensDpi::getInstance().getFontsize() + 2 + 24 + 10);
    popup.hide();
}

TEST(ThirdTierPopup, OpensWithItsRightEdgeAtThePointerAndWhollyOnTheScreen)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    ThirdTierWidget popup;
    QList<TierItem> items = entries(14);  // two columns: wider than the room left of a pointer near the left edge
    struct Case {
        const char* name;
        QPoint pointer;
    } cases[] = {
        {"room on the left", QPoint(avail.center().x(), avail.top() + 40)},
        {"near the left edge", QPoint(avail.left() + 20, avail.top() + 40)},
        {"near the bottom edge", QPoint(avail.center().x(), avail.bottom() - 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QCursor::setPos(c.pointer);
        ASSERT_EQ(QCursor::pos(), c.pointer);
        popup.showItems(0, true, QStringLiteral("Block"), items);
        const QRect g = popup.geometry();
        EXPECT_TRUE(avail.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        if (c.pointer.x() - g.width() >= avail.left()) { EXPECT_EQ(g.right() + 1, c.pointer.x()); }
        else { EXPECT_EQ(g.left(), avail.left()); }
        popup.hide();
    }
}

TEST(OverflowPopup, EntriesWithoutSubBlocksOrBlockAreLeaves)
{
    HoverTierWidget popup;
    QList<TierItem> items = entries(3);
    items[1].block->m_Childs.push_back(std::make_shared<BlockItem>());
    items[2].block.reset();  // a watch-list group
    popup.setItems(items);
    popup.resize(popup.size());
    QSignalSpy hover(&popup, &HoverTierWidget::sigHover);
    QSignalSpy pressed(&popup, &HoverTierWidget::sigmPressed);
    for (int i = 0; i < 3; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(popup.paintItems()[i].rect.center()), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&popup, &move);
    }
    // Staying on one entry reports it once.
    QMouseEvent again(QEvent::MouseMove, QPointF(popup.paintItems()[2].rect.center()), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&popup, &again);
    ASSERT_EQ(hover.size(), 3);
    EXPECT_TRUE(hover[0][0].toBool());
    EXPECT_FALSE(hover[1][0].toBool());
    EXPECT_TRUE(hover[2][0].toBool());
    QTest::mouseClick(&popup, Qt::LeftButton, {}, popup.paintItems()[1].rect.center());
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed[0][0].toString(), QStringLiteral("Blk1"));
    EXPECT_TRUE(popup.paintItems()[1].item.selected);
}

} // namespace
