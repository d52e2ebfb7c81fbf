#include <KLineViewKit/StockKLineTargetPannal.h>

#include "ChartTestUtil.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>

using namespace ChartTest;

namespace {

const QColor kStockKLineTargetPannalRise(255, 61, 61);
const QColor kStockKLineTargetPannalFall(15, 195, 81);
const QColor kZero(192, 192, 192);
const QColor kStockKLineTargetPannalCross(87, 107, 131);

// Ten bars at x = 20 + 40 i, grade 7 (bars 7 px wide), on an 800 x 200 panel.
ThreadDrawCompalteArge window(int marked = -1, bool keyStep = false)
{
    ThreadDrawCompalteArge w;
    w.grade = 7;
    w.count = 10;
    w.startTime = day(0);
    for (int i = 0; i < 10; ++i) {
        w.barX.push_back(20 + 40 * i);
        w.timeX[day(i)] = 20 + 40 * i;
    }
    w.gridX = {20 + 40 * 5};
    if (marked >= 0) {
        w.curX = 20 + 40 * marked;
        w.curTime = day(marked);
        w.keyStep = keyStep;
    }
    return w;
}

MapTargetData series(TargetDataTypeEnum type, const QString& name, const std::vector<double>& values,
                     const QColor& color = Qt::yellow)
{
    MapTargetData m;
    TargetSeries d;
    for (size_t i = 0; i < values.size(); ++i) {
        d[day(static_cast<int>(i))].value = values[i];
        d[day(static_cast<int>(i))].colorType = static_cast<int>(i % 2);
    }
    m.setListData(d);
    m.setType(type);
    m.setColor(color);
    m.setTargetDataName(name);
    return m;
}

class StockKLineTargetPannalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(800, 200);
        panel.show();
    }
    StockKLineTargetPannal panel;
};

} // namespace

TEST_F(StockKLineTargetPannalTest, VolumeBarsStandOnTheBottomInTheirColours)
{
    QList<MapTargetData> list;
    list << series(TargetDataRect, "VOL", {1e8, 2e8, 3e8, 1.5e8, 3e8, 1e8, 2e8, 2.5e8, 1e8, 3e8});
    list.last().setDispplayName("VOL");
    list << series(TargetDataLine, "MACD", {-3e8, 3e8}); // after the bars: the range stays 0 .. max
    panel.getThreadDrawCompalteArge(window(2));
    panel.setTargetData(list);
    QSignalSpy tips(&panel, &StockKLineTargetPannal::sendTargetTooltip);
    const QImage img = render(panel);
    savePng(img, "indicator_volume");

    // 3e8 fills from y = 5 to the bottom; 1.5e8 (bar 3, colour type 1) half of it.
    EXPECT_TRUE(isColorNear(img, 20 + 40 * 2, 6, kStockKLineTargetPannalRise));
    EXPECT_TRUE(isColor(img, 20 + 40 * 2, 199, kStockKLineTargetPannalRise));
    EXPECT_TRUE(isColor(img, 20 + 40 * 2 - 3, 150, kStockKLineTargetPannalRise));
    EXPECT_TRUE(isColor(img, 20 + 40 * 2 + 3, 150, kStockKLineTargetPannalRise));
    EXPECT_TRUE(isColor(img, 20 + 40 * 3, 197, kStockKLineTargetPannalFall));
    EXPECT_TRUE(isColorNear(img, 20 + 40 * 3, 103, kStockKLineTargetPannalFall));
    EXPECT_FALSE(isColor(img, 20 + 40 * 3, 95, kStockKLineTargetPannalFall));

    ASSERT_EQ(tips.count(), 1);
    const auto tip = tips.at(0).at(0).value<TargetDataTooltipArg>();
    ASSERT_EQ(tip.items.size(), 1); // MACD has no value on bar 2
    EXPECT_EQ(tip.items.at(0).text, "VOL:3.00"); // hundreds of millions
    EXPECT_EQ(tip.title, "");                    // the last series' title
}

TEST_F(StockKLineTargetPannalTest, HistogramIsSymmetricAroundTheZeroLine)
{
    QList<MapTargetData> list;
    list << series(TargetDataLine, "MACD", {-3, 5, 1, -1});
    MapTargetData dif; // no kind set: drawn as a line
    dif.setListData(series(TargetDataPath, "DIF", {0, 1, 2, 3}).getlistData());
    dif.setColor(Qt::cyan);
    list << dif;
    panel.getThreadDrawCompalteArge(window());
    panel.setTargetData(list);
    const QImage img = render(panel);
    savePng(img, "indicator_macd");
    // Range -5 .. 5 over 190 px: zero at y = 100.
    EXPECT_TRUE(isColorNear(img, 20 + 40, 6, kStockKLineTargetPannalRise));      // 5 reaches the top margin
    EXPECT_TRUE(isColor(img, 20 + 40, 97, kStockKLineTargetPannalRise));
    EXPECT_TRUE(isColorNear(img, 20, 156, kStockKLineTargetPannalFall));         // -3
    EXPECT_FALSE(isColor(img, 20, 160, kStockKLineTargetPannalFall));
    EXPECT_GT(countColor(img, QRect(0, 99, 740, 3), kZero), 200);
    EXPECT_EQ(countColor(img, QRect(741, 99, 59, 3), kZero), 0);
    EXPECT_TRUE(isColorNear(img, 20 + 40 * 3, 100 - 57, Qt::cyan)); // line value 3

    // setRedIsUp(false) swaps the histogram colours.
    panel.setRedIsUp(false);
    const QImage swapped = render(panel);
    EXPECT_TRUE(isColor(swapped, 20 + 40, 50, QColor("#0fc351")));
}

TEST_F(StockKLineTargetPannalTest, KeyboardMarkerDrawsOnlyTheVerticalLineButStillReports)
{
    QList<MapTargetData> list;
    list << series(TargetDataPath, "K", {10, 20, 30}) << series(TargetDataPath, "D", {15, 25});
    list.last().setDispplayName("KDJ");
    panel.setCross(true);
    panel.getThreadDrawCompalteArge(window(1, true));
    panel.setTargetData(list);
    QSignalSpy tips(&panel, &StockKLineTargetPannal::sendTargetTooltip);
    moveMouse(panel, QPoint(300, 120));
    QImage img = render(panel);
    EXPECT_GT(countColor(img, QRect(60, 0, 1, 200), kStockKLineTargetPannalCross), 50);
    EXPECT_EQ(countColor(img, QRect(70, 120, 670, 1), kStockKLineTargetPannalCross), 0);
    ASSERT_EQ(tips.count(), 1);
    const auto tip = tips.at(0).at(0).value<TargetDataTooltipArg>();
    EXPECT_EQ(tip.title, "KDJ");
    ASSERT_EQ(tip.items.size(), 2);
    EXPECT_EQ(tip.items.at(1).text, "D:25.00");

    panel.getThreadDrawCompalteArge(window(1, false)); // mouse mode: the line follows the mouse
    img = render(panel);
    EXPECT_GT(countColor(img, QRect(0, 120, 740, 1), kStockKLineTargetPannalCross), 300);
}

TEST_F(StockKLineTargetPannalTest, LeftColumnShowsTheUnitAndMovesTheGrid)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("t.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Text]\n63=HM\n");
    f.close();
    LTranslater::loadFile(f.fileName());
    panel.setLeftMarginEnable(true);
    panel.getThreadDrawCompalteArge(window());
    panel.setTargetData({series(TargetDataRect, "VOL", {1e8, 5e8})});
    const QImage img = render(panel);
    savePng(img, "indicator_leftcolumn");
    const QColor grid(38, 43, 46);
    EXPECT_EQ(countColor(img, QRect(0, 0, 60, 200), grid), 0);
    EXPECT_GT(countColor(img, QRect(61, 0, 679, 200), grid), 500);
    EXPECT_GT(countColor(img, QRect(0, 182, 60, 18), QColor(201, 208, 214)), 5); // the unit name
}

TEST_F(StockKLineTargetPannalTest, EmptyFlatTinyAndInvalidSeriesPaint)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QSignalSpy tips(&panel, &StockKLineTargetPannal::sendTargetTooltip);
    panel.getThreadDrawCompalteArge(window(1));
    panel.setTargetData({});
    render(panel);
    EXPECT_EQ(tips.count(), 0); // no series: no cross, no signal

    for (int h : {200, 10, 3, 0}) {
        panel.resize(800, h);
        for (auto type : {TargetDataRect, TargetDataPath, TargetDataLine}) {
            panel.setTargetData({series(type, "X", {7, 7, 7}), series(type, "Y", {nan, 1e308, -1e308})});
            render(panel);
        }
    }
    panel.resize(800, 200);
    panel.setTargetData({series(TargetDataPath, "X", {7, 7, 7})}); // flat: 6 .. 8
    const QImage img = render(panel);
    EXPECT_TRUE(isColorNear(img, 60, 100, Qt::yellow));
}

// A MACD near zero: the axis row at zero and a legend value that rounds to zero read "0.00",
// not "-0.00" (the scale's steps land a hair below zero on this height).
TEST_F(StockKLineTargetPannalTest, ValuesThatRoundToZeroCarryNoSign)
{
    panel.resize(800, 172); // -5 .. 5 over 162 px: the fourth grid row is zero
    panel.getThreadDrawCompalteArge(window(2));
    panel.setTargetData({series(TargetDataLine, "MACD", {-5, 5, -0.001})});
    QSignalSpy tips(&panel, &StockKLineTargetPannal::sendTargetTooltip);
    const QImage img = render(panel);
    savePng(img, "indicator_zero");

    ASSERT_EQ(tips.count(), 1);
    const auto tip = tips.at(0).at(0).value<TargetDataTooltipArg>();
    ASSERT_EQ(tip.items.size(), 1);
    EXPECT_EQ(tip.items.at(0).text.toStdString(), "MACD:0.00");

    // The zero row's right label, against "0.00" written the way the panel writes its labels.
    const QRect label(740, 172 - 5 - 3 * 27 - 9, 60, 18);
    const QRgb background = img.pixel(label.right(), label.top());
    QImage expected(img.size(), img.format());
    expected.fill(background);
    {
        QPainter p(&expected);
        QFont font;
        font.setFixedPitch(true);
        font.setPixelSize(12);
        p.setFont(font);
        p.setPen(QColor(201, 208, 214));
        p.drawText(label, Qt::AlignCenter, QStringLiteral("0.00"));
    }
    const QRect inside = label.adjusted(2, 0, 0, 0); // clear of the grid line's end
    EXPECT_GT(countInk(expected, inside, background), 10);
    EXPECT_EQ(differingPixels(img.copy(inside), expected.copy(inside)), 0);
}

// A legend value written in the axis' unit names that unit, then the series' own unit.
TEST_F(StockKLineTargetPannalTest, LegendNamesTheUnitsOfItsValues)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("t.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Text]\n399=TT\n63=HM\n");
    f.close();
    LTranslater::loadFile(f.fileName());
    // A count (format 0, as volumes come) is written whole until a unit shortens it; a series
    // with decimals keeps them.
    struct Case {
        double top;
        const char* unit;
        int format;
        const char* legend;
    };
    const Case cases[] = {
        {828300, "SH", 0, "VOL:82.83TTSH"},
        {3e8, "", 0, "VOL:3.00HM"},
        {8283, "SH", 0, "VOL:8283SH"},
        {8283, "SH", 2, "VOL:8283.00SH"},
        {8283.4, "", 0, "VOL:8283"},
    };
    panel.getThreadDrawCompalteArge(window(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        MapTargetData volume = series(TargetDataRect, "VOL", {c.top / 2, c.top});
        volume.setValueUnit(QString::fromUtf8(c.unit));
        volume.setFomart(c.format);
        panel.setTargetData({volume});
        QSignalSpy tips(&panel, &StockKLineTargetPannal::sendTargetTooltip);
        render(panel);
        ASSERT_EQ(tips.count(), 1);
        const auto tip = tips.at(0).at(0).value<TargetDataTooltipArg>();
        ASSERT_EQ(tip.items.size(), 1);
        EXPECT_EQ(tip.items.at(0).text.toStdString(), c.legend);
    }
}

// The axis writes counts as the legend does: whole under ten thousand, shortened with two
// decimals above it, whatever the averages drawn with the bars.
TEST_F(StockKLineTargetPannalTest, CountsLabelWholeUntilAUnitShortensThem)
{
    // The axis labels are centred in the right column: the first inked column of it.
    const auto labelsStart = [this](double top, int format) {
        MapTargetData volume = series(TargetDataRect, "VOL", std::vector<double>(10, top));
        volume.setFomart(format);
        MapTargetData average = series(TargetDataPath, "MAVOL5", std::vector<double>(10, top / 3.0));
        average.setFomart(format);
        panel.getThreadDrawCompalteArge(window());
        panel.setTargetData({volume, average});
        const QImage img = render(panel);
        const QColor background = img.pixelColor(600, 100); // nothing drawn there
        // The grid lines end at the column's first pixel.
        for (int x = 742; x < 800; ++x)
            for (int y = 0; y < 190; ++y)
                if (img.pixelColor(x, y) != background) return x;
        return 800;
    };
    const int counts = labelsStart(4801, 0);
    const int decimals = labelsStart(4801, 2);
    EXPECT_LT(counts, 800) << "no label drawn";
    // ".00" is some 15 px wide: centred, a label without it starts half of that further right.
    EXPECT_GE(counts - decimals, 5) << "a count is labelled with decimals";
    EXPECT_EQ(labelsStart(34500, 0), labelsStart(34500, 2));
}
