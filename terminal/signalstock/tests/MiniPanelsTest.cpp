// The mini quote strip of the trading page, the painted table header of the option chain and
// the empty correlated-stocks page.

#include "SignalStockFakes.h"

#include "CorrelationStockWidget.h"
#include "TableHeader.h"

#include <SarvikSignalStock/MiniTradingTickWidget.h>

#include <SharedGlobals/ScreensDpi.h>

#include <QLabel>

#include <gtest/gtest.h>

namespace {

const QColor kBack(1, 2, 3);

MiniTickModel entry(int colour, const QString& label, const QString& value)
{
    MiniTickModel m;
    m.color = colour;
    m.label = label;
    m.value = value;
    return m;
}

bool hasColour(const QImage& image, const QColor& c, const QRect& r)
{
    const QRect area = r.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == c) return true;
    return false;
}

int leftmostInk(const QImage& image, int fromX = 0)
{
    for (int x = fromX; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != kBack) return x;
    return -1;
}

TEST(MiniTickStrip, PaintsNothingWithoutEntries)
{
    MiniTradingTickWidget strip;
    strip.resize(600, strip.height());
    strip.updateData({}, {});
    EXPECT_EQ(inkIn(grabOver(strip, kBack), strip.rect(), kBack), 0);
}

TEST(MiniTickStrip, HeightFollowsTheFontSize)
{
    MiniTradingTickWidget strip;
    EXPECT_EQ(strip.height(), ScreensDpi::getInstance().getFontsize() + 18);
    strip.reLoaddpi(20);
    EXPECT_EQ(strip.height(), 38);
}

// The right side is painted whole, in part or not at all depending on the room the left side
// leaves; entries go from its left end first, and an entry whose label does not fit keeps its
// value only.
TEST(MiniTickStrip, RightSideDropsEntriesFromItsLeftEnd)
{
    const QList<MiniTickModel> left = {entry(1, QString(), QStringLiteral("123.45")), entry(2, QString(), QStringLiteral("+1.2%"))};
    const QList<MiniTickModel> right = {entry(0, QStringLiteral("Open"), QStringLiteral("120.00")),
                                        entry(1, QStringLiteral("High"), QStringLiteral("125.00")),
                                        entry(2, QStringLiteral("Low"), QStringLiteral("--"))};
    const double rate = ScreensDpi::getInstance().getRealRate();
    struct Case {
        int width;
        bool anyRight;
    } cases[] = {{1200, true}, {int(240 * rate) + 60, false}, {60, false}};
    for (const Case& c : cases) {
        MiniTradingTickWidget strip;
        strip.resize(c.width, strip.height());
        strip.updateData(left, right);
        const QImage image = grabOver(strip, kBack);
        // The grey-blue "--" of the rightmost value marks that the right side was painted.
        EXPECT_EQ(hasColour(image, QColor(73, 83, 99), strip.rect()), c.anyRight) << c.width;
    }
    // Narrow: the left side takes about its own width; the right keeps its rightmost entries.
    MiniTradingTickWidget strip;
    strip.updateData({entry(1, QString(), QStringLiteral("1"))}, right);
    strip.resize(int(240 * rate) + 120, strip.height());
    const QImage image = grabOver(strip, kBack);
    EXPECT_TRUE(hasColour(image, QColor(73, 83, 99), strip.rect())) << "the last value is always drawn first";
    const int firstRightInk = leftmostInk(image, 40);
    EXPECT_GT(firstRightInk, 0);
}

TEST(MiniTickStrip, DashIsGreyBlueOnTheRightOnly)
{
    MiniTradingTickWidget strip;
    strip.resize(1200, strip.height());
    strip.updateData({entry(1, QString(), QStringLiteral("--"))}, {entry(1, QStringLiteral("Bid"), QStringLiteral("--"))});
    const QImage image = grabOver(strip, kBack);
    EXPECT_TRUE(hasColour(image, QColor(255, 55, 55), QRect(0, 0, 200, strip.height()))) << "left \"--\" keeps its pen";
    EXPECT_TRUE(hasColour(image, QColor(73, 83, 99), QRect(900, 0, 300, strip.height())));
    EXPECT_FALSE(hasColour(image, QColor(255, 55, 55), QRect(900, 0, 300, strip.height())));
}

TEST(TableHeaderSections, SectionsAreEightyEightWideWhateverTheWidth)
{
    TableHeader header;
    header.resize(1000, 30);
    header.setSections({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_EQ(header.getSections().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(header.getSections()[i]->rect, QRect(88 * i, 0, 88, 30));
        EXPECT_EQ(header.getSections()[i]->index, i);
        EXPECT_EQ(header.getSections()[i]->grip.left(), 88 * i + 87 - 2);
    }
    // Made before the final height: the old height until the next resize event.
    TableHeader early;
    early.resize(300, 10);
    early.setSections({QStringLiteral("A")});
    early.setFixedSize(300, 40);
    early.show();
    EXPECT_EQ(early.getSections()[0]->rect.height(), 40);
}

TEST(TableHeaderSections, EmptyHeaderPaintsOnlyItsBackground)
{
    TableHeader header;
    header.resize(200, 30);
    header.setSections({});
    const QImage image = grabOver(header);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixelColor(x, y), QColor(QStringLiteral("#1D1F24")));
}

TEST(TableHeaderSections, TitlesAndArrowsStayInsideTheirSection)
{
    TableHeader header;
    header.resize(264, 30);
    header.setSections({QStringLiteral("Delta"), QStringLiteral("Strike"), QStringLiteral("Volume")});
    header.setSortState(0, 1);
    header.setSortState(2, 2);
    const QImage image = grabOver(header);
    EXPECT_TRUE(hasColour(image, QColor(79, 155, 255), QRect(88 - 14, 0, 10, 30)));
    EXPECT_TRUE(hasColour(image, QColor(79, 155, 255), QRect(264 - 14, 0, 10, 30)));
    EXPECT_FALSE(hasColour(image, QColor(79, 155, 255), QRect(88, 0, 88, 30)));
    // Borders: the top edge and the right edge of each section are black.
    EXPECT_EQ(image.pixelColor(10, 0), Qt::black);
    EXPECT_EQ(image.pixelColor(87, 10), Qt::black);
}

TEST(CorrelationPage, HoldsOneEmptyLabel)
{
    CorrelationStockWidget page;
    page.resize(300, 200);
    page.show();
    ASSERT_NE(page.getPlaceholder(), nullptr);
    EXPECT_TRUE(page.getPlaceholder()->text().isEmpty());
    EXPECT_EQ(page.getPlaceholder()->parent(), &page);
    EXPECT_EQ(page.getPlaceholder()->pos(), QPoint(0, 0));
}

} // namespace
