#include <KLineViewKit/InformationPanal.h>
#include <KLineViewKit/InformationTooltip.h>

#include "ChartTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

using namespace ChartTest;

namespace {

QList<InformationNewsData> news(int n, const QString& prefix)
{
    QList<InformationNewsData> l;
    for (int i = 0; i < n; ++i) l << InformationNewsData{QStringLiteral("%1 item %2").arg(prefix).arg(i), prefix + i};
    return l;
}

// Bars 0 .. 9 at x = 20 + 40 i; news at bars 2 (3 items), 5 (none), 7 (6 items) and at a time
// outside the window.
class InformationPanalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        strip.resize(800, strip.height());
        strip.show();
        ThreadDrawCompalteArge w;
        for (int i = 0; i < 10; ++i) w.timeX[day(i)] = 20 + 40 * i;
        strip.getThreadDrawCompalteArge(w);
        QMap<QDateTime, QList<InformationNewsData>> byTime;
        byTime[day(2)] = news(3, "a");
        byTime[day(5)] = {};
        byTime[day(7)] = news(6, "b");
        byTime[day(50)] = news(1, "c");
        strip.setInformation(byTime);
    }

    int inkAround(const QImage& img, int x) const { return countInk(img, QRect(x - 8, 0, 16, img.height()), bg); }

    InformationPanal strip;
    QRgb bg = 0;
};

} // namespace

TEST_F(InformationPanalTest, MarkersOnlyAtVisibleBarsWithNews)
{
    const QImage img = render(strip);
    bg = img.pixel(799, 0);
    savePng(img, "news");
    EXPECT_GT(inkAround(img, 20 + 40 * 2), 3);
    EXPECT_EQ(inkAround(img, 20 + 40 * 5), 0);
    EXPECT_GT(inkAround(img, 20 + 40 * 7), 3);
    EXPECT_EQ(countInk(img, QRect(420, 0, 380, img.height()), bg), 0);
    EXPECT_FALSE(strip.getTooltip()->isVisible());

    strip.setIsShowInformation(false);
    const QImage off = render(strip);
    EXPECT_EQ(countInk(off, off.rect(), bg), 0);
}

TEST_F(InformationPanalTest, HoveringAMarkerEnlargesItAndOpensTheList)
{
    const QImage plain = render(strip);
    bg = plain.pixel(799, 0);
    const int x = 20 + 40 * 7;
    moveMouse(strip, QPoint(x, 3));
    const QImage hovered = render(strip);
    EXPECT_GT(inkAround(hovered, x), inkAround(plain, x)); // drawn half as large again

    InformationTooltip* tip = strip.getTooltip();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->getItems().size(), 6);
    const int rowHeight = QFontMetrics([] {
                              QFont f;
                              f.setPixelSize(12);
                              return f;
                          }())
                              .height() +
                          6;
    EXPECT_EQ(tip->height(), 11 + 5 * rowHeight); // at most five rows
    const QPoint tipAt = strip.mapToGlobal(QRect(x - 3, 1, 0, 0).topLeft());
    EXPECT_NEAR(tip->x(), tipAt.x() - 27, 4);
    savePng(render(*tip), "news_tooltip");

    // Clicking the second row reports it with the whole list and closes the tooltip.
    QSignalSpy chosen(&strip, &InformationPanal::sendInformation);
    const QPoint row(60, 10 + rowHeight + rowHeight / 2);
    moveMouse(*tip, row);
    QMouseEvent press(QEvent::MouseButtonPress, row, tip->mapToGlobal(row), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tip, &press);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<QList<InformationNewsData>>().size(), 6);
    EXPECT_EQ(chosen.at(0).at(1).value<InformationNewsData>().text, "b item 1");
    EXPECT_FALSE(tip->isVisible());

    // A click on the arrow reports nothing and still closes.
    moveMouse(strip, QPoint(x, 3));
    render(strip);
    ASSERT_TRUE(tip->isVisible());
    const QPoint arrow(27, 3);
    QMouseEvent pressArrow(QEvent::MouseButtonPress, arrow, tip->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
    QApplication::sendEvent(tip, &pressArrow);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(tip->isVisible());

    // Moving away hides the tooltip at the next repaint of the strip.
    moveMouse(strip, QPoint(x, 3));
    render(strip);
    moveMouse(strip, QPoint(600, 3));
    render(strip);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(InformationPanalTest, OnlyTheEarlierOfOverlappingMarkersOpens)
{
    ThreadDrawCompalteArge w;
    w.timeX[day(2)] = 100;
    w.timeX[day(7)] = 102;
    strip.getThreadDrawCompalteArge(w);
    moveMouse(strip, QPoint(101, 3));
    render(strip);
    ASSERT_TRUE(strip.getTooltip()->isVisible());
    EXPECT_EQ(strip.getTooltip()->getItems().size(), 3);
}
