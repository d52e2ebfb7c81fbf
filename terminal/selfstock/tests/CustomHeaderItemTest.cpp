#include "SelfStockTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct Cell {
    CustomHeaderItem item;
    Cell()
    {
        item.setText(QStringLiteral("Change"));
        item.setNormalColor(QColor(0, 0, 0, 0));
        item.setHoverColor(QColor(36, 40, 46));
        item.setPressedColor(QColor(QStringLiteral("#30343c")));
        item.resize(120, 30);
        item.show();
        (void)QTest::qWaitForWindowExposed(&item);
    }
};

TEST(CustomHeaderItem, ClicksCycleDescendingAscendingNoneAndEmitOncePerRelease)
{
    Cell cell;
    QSignalSpy spy(&cell.item, &CustomHeaderItem::sigSendOrderState);
    const int expected[] = {2, 1, 0, 2};
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(&cell.item, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_EQ(spy.count(), i + 1);
        EXPECT_EQ(spy.last().at(0).toInt(), expected[i]);
        EXPECT_EQ(cell.item.orderState(), expected[i]);
    }
    // A release without a press in the cell emits nothing.
    QTest::mouseRelease(&cell.item, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 5);  // pressed stays set until a leave, as the cell keeps it
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&cell.item, &leave);
    QTest::mouseRelease(&cell.item, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 5);
}

TEST(CustomHeaderItem, TextRectangleFollowsAlignmentArrowSideAndState)
{
    struct Row {
        const char* what;
        int alignment;
        int side;
        int state;
        bool fullWidth;      // text spans the cell between the margins
        bool arrowRight;     // arrow touches the right edge
    };
    const Row rows[] = {
        {"no sort: full", Qt::AlignRight | Qt::AlignVCenter, 2, 0, true, false},
        {"right arrow, right text: stops before the arrow", Qt::AlignRight | Qt::AlignVCenter, 2, 2, false, true},
        {"right arrow, centred text: full, arrow drawn over it", Qt::AlignCenter, 2, 1, true, true},
        {"left arrow, left text: starts after the arrow", Qt::AlignLeft | Qt::AlignVCenter, 1, 2, false, false},
        {"left arrow, centred: full", Qt::AlignCenter, 1, 1, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CustomHeaderItem item;
        item.setText(QStringLiteral("Last"));
        item.setMargins(5, 5, 5, 5);
        item.setAlignment(r.alignment);
        item.setArrowSide(r.side);
        item.resize(100, 30);
        item.setOrderState(r.state);
        const QImage up(QStringLiteral(":/Images/arrUp_pressed.png"));
        ASSERT_FALSE(up.isNull());
        const QRect t = item.textRect();
        if (r.fullWidth) {
            EXPECT_EQ(t, QRect(5, 5, 90, 20));
        } else if (r.side == 2) {
            const int arrowX = 100 - up.width() - 5;
            EXPECT_EQ(t, QRect(5, 5, arrowX - 10, 20));
            EXPECT_LE(t.right() + 5, arrowX + 5);  // five pixels before the arrow
        } else {
            EXPECT_EQ(t.left(), 5 + up.width() + 5);
        }
        if (r.state != 0) {
            EXPECT_EQ(item.arrowPos().y(), (30 - up.height()) / 2);
            if (r.arrowRight) {
                EXPECT_EQ(item.arrowPos().x() + up.width(), 100);
            }
            if (r.side == 1) {
                EXPECT_EQ(item.arrowPos().x(), 0);
            }
        }
    }
}

TEST(CustomHeaderItem, PaintsArrowOnlyWhileSortedAndNothingWithoutText)
{
    auto render = [](CustomHeaderItem& item) {
        QImage image(item.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        item.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    CustomHeaderItem item;
    item.setText(QStringLiteral("Last"));
    item.setNormalColor(QColor(0, 0, 0, 0));
    item.resize(100, 30);
    item.show();
    item.setOrderState(0);
    const QImage none = render(item);
    item.setOrderState(2);
    const QImage down = render(item);
    item.setOrderState(1);
    const QImage up = render(item);
    EXPECT_NE(none, down);
    EXPECT_NE(down, up);
    const QRgb arrowColour = qRgb(0x3B, 0x84, 0xEF);
    const QPoint at = item.arrowPos() + QPoint(4, 6);
    EXPECT_EQ(up.pixel(at), arrowColour);
    EXPECT_NE(none.pixel(at), arrowColour);

    CustomHeaderItem empty;
    empty.setNormalColor(QColor(255, 0, 0));
    empty.resize(50, 20);
    empty.show();
    const QImage blank = render(empty);
    EXPECT_EQ(blank.pixel(10, 10), qRgb(0, 0, 0));  // not even the background
}

TEST(CustomHeaderItem, HoverPressAndLeaveColoursAndMinimumWidth)
{
    Cell cell;
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&cell.item, &enter);
    EXPECT_EQ(cell.item.currentBackground(), QColor(36, 40, 46));
    QTest::mouseClick(&cell.item, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(cell.item.currentBackground(), QColor(QStringLiteral("#30343c")));  // the release keeps it
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&cell.item, &leave);
    EXPECT_EQ(cell.item.currentBackground(), QColor(0, 0, 0, 0));

    const int before = cell.item.minimumTextWidth();
    EXPECT_TRUE(cell.item.fitsWidth(before));
    EXPECT_FALSE(cell.item.fitsWidth(before - 1));
    cell.item.setPixelSize(40);
    EXPECT_EQ(cell.item.minimumTextWidth(), before);  // until a new text or font
    cell.item.setText(QStringLiteral("Change"));
    EXPECT_GT(cell.item.minimumTextWidth(), before);

    PaintCounter counter;
    cell.item.installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;
    cell.item.setPixelSize(40);  // the same size: no repaint
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    cell.item.setPixelSize(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
}

} // namespace
