// A push that changes the newest bar repaints only that bar's columns of the candlestick pane
// and of the indicator pane. What the panel then shows (the earlier picture with the repainted
// part over it) must be exactly a full paint of the new state, whatever changed.

#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/StockKLineTargetPannal.h>

#include "ChartTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>

#include <functional>
#include <limits>

// A namespace of its own: the test sources share one unity file with other helpers of these names.
namespace newest_bar_repaint {

using namespace ChartTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kBars = 10;

// Ten bars at x = 20 + 40 i, grade 7, left of the price axis of an 800-pixel panel.
ThreadDrawCompalteArge window()
{
    ThreadDrawCompalteArge w;
    w.grade = 7;
    w.count = kBars;
    w.startTime = day(0);
    for (int i = 0; i < kBars; ++i) {
        w.barX.push_back(20 + 40 * i);
        w.timeX[day(i)] = 20 + 40 * i;
    }
    w.gridX = {220};
    return w;
}

// The regions of the paint events a widget gets.
class PaintRegions : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion region;
};

void settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Shows `w` in the state `feed` gives it, then applies `change` and lets it repaint as it asks.
// The earlier picture with what was repainted over it must equal a full paint.
::testing::AssertionResult repaintIsWhole(QWidget& w, const std::function<void()>& feed,
                                          const std::function<void()>& change, QRegion& repainted)
{
    feed();
    settle();
    const QImage before = render(w);
    PaintRegions regions;
    w.installEventFilter(&regions);
    change();
    feed();
    settle();
    w.removeEventFilter(&regions);
    repainted = regions.region;
    QImage shown = before;
    // render() puts the region's top-left corner at the offset given.
    if (!repainted.isEmpty()) w.render(&shown, repainted.boundingRect().topLeft(), repainted);
    const QImage full = render(w);
    if (shown == full) return ::testing::AssertionSuccess();
    savePng(shown, "repaint_shown");
    savePng(full, "repaint_full");
    return ::testing::AssertionFailure() << "the repainted picture differs from a full paint";
}

enum class Expect { Nothing, Columns, Whole };

::testing::AssertionResult repaintedAs(const QRegion& r, const QWidget& w, Expect e)
{
    switch (e) {
    case Expect::Nothing:
        if (r.isEmpty()) return ::testing::AssertionSuccess();
        break;
    case Expect::Columns:
        // The newest bar stands at x = 380; its segments start at the bar before (340), or two
        // back (300) where the bar before has no value.
        if (!r.isEmpty() && r.boundingRect().left() >= 290 && r.boundingRect().right() < 400)
            return ::testing::AssertionSuccess();
        break;
    case Expect::Whole:
        if (r.boundingRect() == w.rect()) return ::testing::AssertionSuccess();
        break;
    }
    return ::testing::AssertionFailure() << "repainted " << r.boundingRect().left() << ".." << r.boundingRect().right()
                                         << " x " << r.boundingRect().top() << ".." << r.boundingRect().bottom();
}

KLineData candle(int i, double open, double close, double high, double low)
{
    KLineData b;
    b.time = day(i);
    b.open = open;
    b.close = close;
    b.high = high;
    b.low = low;
    b.decimals = 2;
    return b;
}

MapTargetData line(TargetDataTypeEnum type, const std::vector<double>& values, const QColor& color)
{
    MapTargetData m;
    TargetSeries d;
    for (std::size_t i = 0; i < values.size(); ++i) {
        d[day(int(i))].value = values[i];
        d[day(int(i))].colorType = values[i] < 0 ? 1 : 0;
    }
    m.setListData(d);
    m.setType(type);
    m.setColor(color);
    return m;
}

void setValue(MapTargetData& m, int i, double v)
{
    TargetSeries d = m.getlistData();
    d[day(i)].value = v;
    d[day(i)].colorType = v < 0 ? 1 : 0;
    m.setListData(d);
}

struct ChartState {
    QMap<QDateTime, KLineData> bars;
    QList<MapTargetData> series;
};

ChartState chartState()
{
    ChartState s;
    for (int i = 0; i < kBars; ++i) s.bars[day(i)] = candle(i, 11, 11.2, 11.4, 10.8);
    s.bars[day(3)] = candle(3, 10, 12.5, 13, 9.5);  // the highest high
    s.bars[day(5)] = candle(5, 12, 10, 12.2, 8);    // the lowest low
    s.series << line(TargetDataPath, {11, 11.1, 11.2, 11.3, 11.2, 11.1, 11, 10.9, 11, 11.1}, Qt::yellow);
    s.series << line(TargetDataPath, {10.5, 10.6, 10.7, 10.8, 10.9, kNaN, 10.9, 10.8, kNaN, 10.7}, Qt::cyan);
    return s;
}

TEST(NewestBarRepaint, TheCandlestickPaneShowsAFullPaintAfterEveryKindOfChange)
{
    struct Case {
        const char* name;
        std::function<void(ChartState&)> change;
        Expect expect;
    };
    const Case cases[] = {
        {"the newest bar moves inside the range",
         [](ChartState& s) { s.bars[day(9)] = candle(9, 11, 11.6, 11.7, 10.9); }, Expect::Columns},
        {"the newest bar turns to a fall",
         [](ChartState& s) { s.bars[day(9)] = candle(9, 11, 10.6, 11.1, 10.5); }, Expect::Columns},
        {"the newest bar takes the highest price",
         [](ChartState& s) { s.bars[day(9)] = candle(9, 11, 13.5, 13.6, 10.9); }, Expect::Whole},
        {"an older bar changes", [](ChartState& s) { s.bars[day(8)] = candle(8, 11, 11.3, 11.5, 10.9); },
         Expect::Whole},
        {"a line's newest value moves", [](ChartState& s) { setValue(s.series[0], 9, 11.35); }, Expect::Columns},
        {"a line loses its newest value", [](ChartState& s) { setValue(s.series[0], 9, kNaN); }, Expect::Columns},
        // The cyan line has no value before the newest bar: its last segment starts two bars back.
        {"a line with a gap before the newest value", [](ChartState& s) { setValue(s.series[1], 9, 11.3); },
         Expect::Columns},
        {"a line takes a value outside the range", [](ChartState& s) { setValue(s.series[0], 9, 14); },
         Expect::Whole},
        {"a line is gone", [](ChartState& s) { s.series.removeLast(); }, Expect::Whole},
        {"nothing changes", [](ChartState&) {}, Expect::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KLinePanal panel;
        panel.resize(800, 330);
        panel.show();
        ChartState state = chartState();
        const ThreadDrawCompalteArge w = window();
        // As the page does: the bars and series of the window announced.
        QObject::connect(&panel, &KLinePanal::sendDynamicTime, &panel, [&] {
            panel.setKLineData(state.bars);
            panel.setTargetData(state.series);
        });
        auto feed = [&] { panel.getThreadDrawCompalteArge(w); };
        QRegion repainted;
        EXPECT_TRUE(repaintIsWhole(panel, feed, [&] { c.change(state); }, repainted));
        EXPECT_TRUE(repaintedAs(repainted, panel, c.expect));
    }
}

TEST(NewestBarRepaint, TheIndicatorPaneShowsAFullPaintAfterEveryKindOfChange)
{
    auto volumes = [] {
        QList<MapTargetData> l;
        l << line(TargetDataRect, {3e6, 5e6, 2e6, 8e6, 4e6, 3e6, 6e6, 2e6, 4e6, 3e6}, Qt::red);
        l << line(TargetDataPath, {3e6, 4e6, 3.3e6, 4.5e6, 4.2e6, 4.1e6, 4.4e6, 3.8e6, 4e6, 3.6e6}, Qt::yellow);
        return l;
    };
    auto macd = [] {
        QList<MapTargetData> l;
        l << line(TargetDataLine, {-0.5, 0.8, -0.3, 0.2, -1.0, 0.6, 0.1, -0.2, 0.3, 0.2}, Qt::white);
        l << line(TargetDataPath, {0.1, 0.2, 0.1, 0.0, -0.2, -0.1, 0.0, 0.1, 0.2, 0.1}, Qt::yellow);
        return l;
    };
    struct Case {
        const char* name;
        std::function<QList<MapTargetData>()> start;
        std::function<void(QList<MapTargetData>&, ThreadDrawCompalteArge&)> change;
        Expect expect;
    };
    const Case cases[] = {
        {"the newest volume grows below the highest", volumes,
         [](QList<MapTargetData>& l, ThreadDrawCompalteArge&) {
             setValue(l[0], 9, 5e6);
             setValue(l[1], 9, 3.8e6);
         },
         Expect::Columns},
        {"the newest volume becomes the highest", volumes,
         [](QList<MapTargetData>& l, ThreadDrawCompalteArge&) { setValue(l[0], 9, 9e6); }, Expect::Whole},
        {"the newest histogram bar turns negative", macd,
         [](QList<MapTargetData>& l, ThreadDrawCompalteArge&) { setValue(l[0], 9, -0.4); }, Expect::Columns},
        {"an older histogram bar changes", macd,
         [](QList<MapTargetData>& l, ThreadDrawCompalteArge&) { setValue(l[0], 7, -0.1); }, Expect::Whole},
        {"the window's grid moves", volumes,
         [](QList<MapTargetData>&, ThreadDrawCompalteArge& w) { w.gridX = {260}; }, Expect::Whole},
        {"the cursor marks the newest bar", volumes,
         [](QList<MapTargetData>& l, ThreadDrawCompalteArge& w) {
             w.curX = 380;
             w.curTime = day(9);
             setValue(l[0], 9, 5e6);
         },
         Expect::Whole},
        {"nothing changes", macd, [](QList<MapTargetData>&, ThreadDrawCompalteArge&) {}, Expect::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockKLineTargetPannal panel;
        panel.resize(800, 200);
        panel.show();
        QList<MapTargetData> list = c.start();
        ThreadDrawCompalteArge w = window();
        auto feed = [&] {
            panel.getThreadDrawCompalteArge(w);
            panel.setTargetData(list);
        };
        QRegion repainted;
        EXPECT_TRUE(repaintIsWhole(panel, feed, [&] { c.change(list, w); }, repainted));
        EXPECT_TRUE(repaintedAs(repainted, panel, c.expect));
    }
}

}  // namespace newest_bar_repaint
