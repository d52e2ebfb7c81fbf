#include "EmbeddedWidget.h"
#include "PaintWidget.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kRowHeight = 40;

PaintCells rowCells(int number, const QString& code, int cellCount = 6)
{
    PaintCells cells;
    for (int i = 0; i < cellCount; ++i) {
        auto c = std::make_shared<PaintInformation>();
        c->width = 60;
        cells.append(c);
    }
    if (cellCount > 0) cells[0]->text = QString::number(number);
    if (cellCount > 1) cells[1]->text = code;
    if (cellCount > 2) cells[2]->text = QStringLiteral("Name ") + code;
    return cells;
}

class PaintRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PaintWidget::selectedMarketRow = PaintWidget::selectedDragRow = -1;
        PaintWidget::dragOffset = -100;
        strip.resize(400, 5 * kRowHeight);
        strip.ensureRowCount(5);
        fill(0);
        strip.show();
    }
    // Rows show the numbers first+1 ... first+5.
    void fill(int first)
    {
        PaintRowMap map;
        for (int r = 0; r < 5; ++r)
            map.insert(r, qMakePair(7, rowCells(first + r + 1, QStringLiteral("%1").arg(first + r, 5, 10, QLatin1Char('0')))));
        strip.applyPaintInfo(map);
    }
    QPoint middle(int row) const { return {100, row * kRowHeight + kRowHeight / 2}; }

    EmbeddedWidget strip{kRowHeight, nullptr};
};

TEST_F(PaintRowsTest, SelectionFollowsTheRowNumberAndEachModeKeepsItsOwn)
{
    QTest::mouseClick(strip.row(1), Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(PaintWidget::selectedMarketRow, 2);
    EXPECT_TRUE(strip.row(1)->isSelectedRow());
    // After a scroll of one row the highlight moves to the row now showing number 2.
    fill(1);
    EXPECT_TRUE(strip.row(0)->isSelectedRow());
    EXPECT_FALSE(strip.row(1)->isSelectedRow());

    EmbeddedWidget watch(kRowHeight, nullptr);
    watch.setDragMode(true);
    watch.ensureRowCount(2);
    PaintRowMap map;
    map.insert(0, qMakePair(7, rowCells(2, QStringLiteral("00005"))));
    watch.applyPaintInfo(map);
    EXPECT_FALSE(watch.row(0)->isSelectedRow());
    EXPECT_EQ(PaintWidget::selectedDragRow, -1);
}

TEST_F(PaintRowsTest, KeyboardStepsStayInsideTheStrip)
{
    strip.selectPrevious();  // nothing current: nothing selected
    EXPECT_EQ(strip.currentRow(), -1);
    EXPECT_EQ(PaintWidget::selectedMarketRow, -1);
    QTest::mouseClick(strip.row(3), Qt::LeftButton, {}, {10, 10});
    strip.selectNext();
    EXPECT_EQ(strip.currentRow(), 4);
    strip.selectNext();  // at the last row the table scrolls first
    EXPECT_EQ(strip.currentRow(), 4);
    strip.selectPrevious();
    EXPECT_EQ(PaintWidget::selectedMarketRow, 4);
}

TEST_F(PaintRowsTest, DragOffsetsCountWholeRows)
{
    strip.setDragMode(true);
    struct Case {
        int dy;
        int offset;
    } cases[] = {{-1, -1}, {kRowHeight - 1, 0}, {-kRowHeight, -2}, {2 * kRowHeight, 2}};
    for (const Case& c : cases) {
        PaintWidget* row = strip.row(2);
        QSignalSpy moved(row, &PaintWidget::sigmousemove);
        QTest::mousePress(row, Qt::LeftButton, {}, {10, 20});
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 20 + c.dy), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(row, &move);
        ASSERT_EQ(moved.size(), 1) << c.dy;
        EXPECT_EQ(moved[0][0].toInt(), c.offset) << c.dy;
        QTest::mouseRelease(row, Qt::LeftButton, {}, {10, 20 + c.dy});
    }
}

TEST_F(PaintRowsTest, DropMarksAndDropReport)
{
    strip.setDragMode(true);
    QSignalSpy scroll(&strip, &EmbeddedWidget::sigMouseMove);
    QSignalSpy dropped(&strip, &EmbeddedWidget::sigPoschange);
    PaintWidget* row = strip.row(0);

    // Press and release without a move reports no drop.
    QTest::mouseClick(row, Qt::LeftButton, {}, {10, 20});
    EXPECT_TRUE(dropped.isEmpty());

    // Below the last row: the line stays on the last row, every move asks to scroll.
    QTest::mousePress(row, Qt::LeftButton, {}, {10, 20});
    for (int dy : {4 * kRowHeight, 5 * kRowHeight}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 20 + dy), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(row, &move);
    }
    EXPECT_EQ(scroll.size(), 2);
    EXPECT_TRUE(strip.row(4)->dropMarkVisible());
    EXPECT_TRUE(strip.row(4)->dropMarkAtBottom());
    // Above the first row: the line moves to the top of row 0.
    QMouseEvent up(QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(row, &up);
    EXPECT_FALSE(strip.row(4)->dropMarkVisible());
    EXPECT_TRUE(strip.row(0)->dropMarkVisible());
    EXPECT_FALSE(strip.row(0)->dropMarkAtBottom());
    QTest::mouseRelease(row, Qt::LeftButton, {}, {10, 10});
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0][0].toInt(), -1);
    EXPECT_FALSE(strip.row(0)->dropMarkVisible());
}

TEST_F(PaintRowsTest, ColumnWidthsNeverTouchTheRowNumberAndShortListsKeepTheRest)
{
    strip.setColumnWidths({70, 80});
    const PaintCells& cells = strip.row(0)->paintCells();
    EXPECT_EQ(cells[0]->width, 60);
    EXPECT_EQ(cells[1]->width, 70);
    EXPECT_EQ(cells[2]->width, 80);
    EXPECT_EQ(cells[3]->width, 60);
}

TEST_F(PaintRowsTest, FlashEndsAfterTheLatestListAndTheTimerStops)
{
    PaintCells cells = rowCells(1, QStringLiteral("00000"));
    cells[4]->flash = 0;
    PaintRowMap map;
    map.insert(0, qMakePair(7, cells));
    strip.applyPaintInfo(map);
    PaintWidget* row = strip.row(0);
    EXPECT_EQ(row->paintCells()[4]->flash, 0);
    QTRY_VERIFY_WITH_TIMEOUT(row->flashActive(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(row->paintCells()[4]->flash, 2, 5000);
    EXPECT_FALSE(row->flashActive());
    // The exchanged-out cells come back in the map.
    EXPECT_EQ(map.value(0).second.size(), 6);
}

TEST_F(PaintRowsTest, ShortRowsPaintOnlyTheirBackground)
{
    PaintWidget bare(kRowHeight, 0, false, nullptr);
    bare.resize(200, kRowHeight);
    PaintCells two = rowCells(1, QStringLiteral("00700"), 2);
    bare.setPaintInfo(two, 7);
    QImage image(bare.size(), QImage::Format_ARGB32);
    bare.render(&image);
    const QRgb background = QColor(QStringLiteral("#1D1F24")).rgb();
    for (int x = 0; x < image.width(); x += 7)
        for (int y = 0; y < image.height(); y += 5) ASSERT_EQ(image.pixel(x, y), background) << x << "," << y;
}

// Texts are laid out once and kept per cell: a changed text, a narrowed name cell or a new row
// height must show at once, and the same cells paint the same picture again.
TEST(PaintRowTexts, KeptLayoutsFollowTextsWidthsAndFont)
{
    PaintWidget row(kRowHeight, 0, false, nullptr);
    row.resize(400, kRowHeight);
    auto picture = [&row] {
        QImage image(row.size(), QImage::Format_ARGB32);
        row.render(&image);
        return image;
    };
    auto show = [&row](const QString& value, int nameWidth) {
        PaintCells cells = rowCells(1, QStringLiteral("00700"));
        cells[2]->text = QStringLiteral("A rather long company name");
        cells[2]->width = nameWidth;
        cells[4]->text = value;
        row.setPaintInfo(cells, 7);
    };
    show(QStringLiteral("1.00"), 60);
    const QImage first = picture();
    show(QStringLiteral("9.99"), 60);
    const QImage changed = picture();
    EXPECT_NE(first, changed);
    show(QStringLiteral("1.00"), 60);
    EXPECT_EQ(picture(), first);
    show(QStringLiteral("1.00"), 120);  // a wider name cell shows more of the name
    EXPECT_NE(picture(), first);
    show(QStringLiteral("1.00"), 60);
    EXPECT_EQ(picture(), first);
    row.setFontHeight(kRowHeight + 6);  // a larger font
    EXPECT_NE(picture(), first);
}

} // namespace
