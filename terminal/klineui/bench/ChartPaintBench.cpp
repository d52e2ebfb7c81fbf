// Full repaint time of the chart panels at 1600 x 900 into an image, offscreen, each next to
// two baselines of the same run: a fill of the whole image, and a plain QPainter scene of the
// panel's content (fillRect for axis-aligned lines and bars, drawPolyline for series, drawText
// for labels) computed from the same records. The data is handed to the panel again before
// every repaint, as after a quote update. The ratios are printed after the table (from the
// medians when run with --benchmark_repetitions).
//
// On a shared machine run it with --benchmark_repetitions=12
// --benchmark_enable_random_interleaving=true, so that a burst of load falls on the panels and
// their baselines alike. KLINEVIEWKIT_BENCH_PNG=<folder> also leaves one picture of each panel
// there.
#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/KLineGrade.h>
#include <KLineViewKit/StockKLineTargetPannal.h>
#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerTargetPannal.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr int kAxis = 60; // price-axis column at the right (and the left of time-share panels)
constexpr int kRowPitch = 27;

void ensureApp()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "KLineViewKit_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

QImage newImage()
{
    return QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
}

// Saves one picture of a rendered panel when KLINEVIEWKIT_BENCH_PNG names a folder.
void keepPicture(const QImage& image, const char* name)
{
    const QString dir = qEnvironmentVariable("KLINEVIEWKIT_BENCH_PNG");
    if (!dir.isEmpty()) image.save(QDir(dir).filePath(QStringLiteral("%1.png").arg(QLatin1String(name))));
}

QDateTime barTime(int i)
{
    return QDateTime(QDate(2020, 1, 1).addDays(i), QTime(0, 0));
}

QDateTime minuteTime(int i)
{
    return QDateTime(QDate(2024, 3, 4), QTime(9, 30)).addSecs(60 * i);
}

const QColor kLineColors[] = {Qt::white, Qt::yellow, Qt::magenta};
const QColor kGrid(38, 43, 46);
const QColor kText(201, 208, 214);
const QColor kRise(255, 61, 61);
const QColor kFall(15, 195, 81);
const QColor kLabel(41, 46, 51);

QFont fixedFont(int pixels)
{
    QFont f;
    f.setFixedPitch(true);
    f.setPixelSize(pixels);
    return f;
}

// ---- the candlestick panel: 500 bars, 3 lines, cross-hair ----

struct KLineScene {
    static constexpr int bars = 500;
    ThreadDrawCompalteArge window;
    QMap<QDateTime, KLineData> data;
    QList<MapTargetData> lines;

    KLineScene()
    {
        // The navigator's window: 500 bars of grade 3 (3-px bodies, 1-px gaps) left of the axis.
        window.grade = 3;
        window.count = bars;
        window.startTime = barTime(0);
        window.curX = 2 + 3 * 250;
        window.curTime = barTime(250);
        window.keyStep = true;
        TargetSeries ma[3];
        for (int i = 0; i < bars; ++i) {
            const int x = 2 + 3 * i;
            window.barX.push_back(x);
            window.timeX[barTime(i)] = x;
            KLineData b;
            b.time = barTime(i);
            const double mid = 20 + 5 * std::sin(i / 30.0);
            b.open = mid + (i % 2 ? 0.3 : -0.3);
            b.close = mid + (i % 2 ? -0.3 : 0.3);
            b.high = mid + 0.6;
            b.low = mid - 0.6;
            b.decimals = 2;
            b.tooltip.title = b.time.toString("yyyy/MM/dd");
            b.tooltip.values = {{0, "Open", "1"}, {1, "Close", "2"}, {2, "High", "3"}, {0, "Low", "4"}};
            data[b.time] = b;
            for (int s = 0; s < 3; ++s) ma[s][b.time].value = mid + 0.2 * (s - 1);
        }
        for (int s = 0; s < 3; ++s) {
            MapTargetData m;
            m.setListData(ma[s]);
            m.setColor(kLineColors[s]);
            m.setTargetDataName(QStringLiteral("MA%1").arg(s));
            lines << m;
        }
    }
};

void BM_KLinePanalRepaint(benchmark::State& state)
{
    ensureApp();
    const KLineScene scene;
    KLinePanal panel;
    panel.resize(kWidth, kHeight);
    panel.setCross(true);
    QImage image = newImage();
    for (auto _ : state) {
        panel.getThreadDrawCompalteArge(scene.window);
        panel.setKLineData(scene.data);
        panel.setTargetData(scene.lines);
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    keepPicture(image, "KLinePanal");
    state.counters["bars"] = KLineScene::bars;
}
BENCHMARK(BM_KLinePanalRepaint)->Unit(benchmark::kMillisecond);

// Horizontal grid rows from the bottom with a price label at the right of each.
void plainPriceRows(QPainter& p, int bottom, double minV, double perPixel, int decimals)
{
    const QFont font = fixedFont(12);
    p.setFont(font);
    p.setPen(kText);
    double v = minV;
    for (int y = bottom; y >= 0; y -= kRowPitch, v += kRowPitch * perPixel) {
        p.fillRect(0, y, kWidth - kAxis, 1, kGrid);
        p.drawText(QRect(kWidth - kAxis, y - 9, kAxis, 18), Qt::AlignCenter, QString::number(v, 'f', decimals));
    }
}

void plainQuoteBox(QPainter& p, const KLineTooltip& tip, int left)
{
    const int n = tip.values.size();
    p.fillRect(left, 0, 116, n * 18 + 18, QColor(54, 62, 68, 200));
    p.setPen(kText);
    p.drawText(QRect(left + 2, 0, 114, 18), Qt::AlignLeft | Qt::AlignVCenter, tip.title);
    for (int i = 0; i < n; ++i) {
        const QRect row(left + 2, 18 + 18 * i, 114, 18);
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, tip.values.at(i).name);
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, tip.values.at(i).value);
    }
}

void plainValueLabel(QPainter& p, int left, int y, const QString& text)
{
    p.fillRect(left, y - 9, kAxis - 1, 18, kLabel);
    p.setPen(kText);
    p.drawText(QRect(left, y - 9, kAxis - 1, 18), Qt::AlignCenter, text);
}

void BM_KLinePlainScene(benchmark::State& state)
{
    ensureApp();
    const KLineScene scene;
    QImage image = newImage();
    QPolygon poly;
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::black);
        double lo = 1e300;
        double hi = -1e300;
        for (const KLineData& b : scene.data) {
            lo = std::min(lo, b.low);
            hi = std::max(hi, b.high);
        }
        for (const MapTargetData& s : scene.lines)
            for (const TargetData& d : s.getlistData()) {
                lo = std::min(lo, d.value);
                hi = std::max(hi, d.value);
            }
        const double perPixel = (hi - lo) / (kHeight - 30);
        const double top = lo + (kHeight - 20) * perPixel;
        const auto y = [&](double v) { return static_cast<int>((top - v) / perPixel); };
        plainPriceRows(p, kHeight - 20, lo, perPixel, 2);
        const int w = KLineGrade::attr(scene.window.grade).barWidth;
        for (auto it = scene.data.cbegin(); it != scene.data.cend(); ++it) {
            const int x = scene.window.timeX.at(it.key());
            const KLineData& b = *it;
            const QColor& c = b.close > b.open ? kRise : kFall;
            const int yt = y(std::max(b.open, b.close));
            const int yb = y(std::min(b.open, b.close));
            p.fillRect(x, y(b.high), 1, y(b.low) - y(b.high) + 1, c);
            p.fillRect(x - w / 2, yt, w, yb - yt + 1, c);
        }
        for (const MapTargetData& s : scene.lines) {
            poly.clear();
            const auto& values = s.getlistData();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                poly << QPoint(scene.window.timeX.at(it.key()), y(it->value));
            p.setPen(s.getColor());
            p.drawPolyline(poly);
        }
        // The highest and the lowest price, each with a short line to its text.
        p.setPen(kText);
        for (const double v : {hi, lo}) {
            const int ym = y(v);
            p.drawLine(kWidth / 2, ym, kWidth / 2 + 34, ym + 10);
            p.drawText(QRect(kWidth / 2 + 34, ym + 4, 40, 14), Qt::AlignCenter, QString::number(v, 'f', 2));
        }
        const KLineData& marked = scene.data[scene.window.curTime];
        p.fillRect(scene.window.curX, 0, 1, kHeight, kLabel);
        p.fillRect(0, y(marked.close), kWidth - kAxis, 1, kLabel);
        plainValueLabel(p, kWidth - kAxis, y(marked.close), QString::number(marked.close, 'f', 2));
        plainQuoteBox(p, marked.tooltip, 0);
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
    keepPicture(image, "KLinePlainScene");
}
BENCHMARK(BM_KLinePlainScene)->Unit(benchmark::kMillisecond);

// ---- the time-share price panel: a trading day of minute points, two lines ----

struct TimerScene {
    TimerThumbArg axis;
    TimerPannal::SeriesMap series;
    int points;

    explicit TimerScene(int n) : points(n)
    {
        TimerDataKey mainKey;
        mainKey.name = "price";
        mainKey.isMain = true;
        mainKey.color = Qt::white;
        TimerDataKey avgKey;
        avgKey.name = "avg";
        avgKey.color = Qt::yellow;
        QMap<QDateTime, TimerData> price;
        QMap<QDateTime, TimerData> avg;
        const double step = (kWidth - 2 * kAxis) / static_cast<double>(points - 1);
        for (int i = 0; i < points; ++i) {
            const QDateTime t = minuteTime(i);
            axis.timeX[t] = static_cast<int>(kAxis + i * step);
            if (i % 30 == 0) axis.gridX.push_back(static_cast<int>(kAxis + i * step));
            TimerData d;
            d.time = t;
            d.price = 20 + std::sin(i / 25.0);
            d.rate = (d.price - 20) / 20;
            d.tooltip.title = t.toString("HH:mm");
            d.tooltip.values = {{1, "Price", "1"}, {0, "Vol", "2"}, {2, "Rate", "3"}};
            price[t] = d;
            d.price = 20 + 0.5 * std::sin(i / 50.0);
            avg[t] = d;
        }
        mainKey.max = avgKey.max = 21;
        mainKey.min = avgKey.min = 19;
        axis.curTime = minuteTime(points / 2);
        axis.curX = axis.timeX[axis.curTime];
        axis.keyStep = 1;
        series.insert(mainKey, price);
        series.insert(avgKey, avg);
    }
};

void BM_TimerPannalRepaint(benchmark::State& state)
{
    ensureApp();
    const TimerScene scene(static_cast<int>(state.range(0)));
    TimerPannal panel;
    panel.resize(kWidth, kHeight);
    panel.setCenterPrice(20);
    panel.setSelfPrice(19.5, 1000);
    panel.setPaintCross(true);
    QImage image = newImage();
    for (auto _ : state) {
        panel.setData(scene.axis, scene.series);
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    if (scene.points == 241) keepPicture(image, "TimerPannal");
    state.counters["points"] = scene.points;
}

void BM_TimerPlainScene(benchmark::State& state)
{
    ensureApp();
    const TimerScene scene(static_cast<int>(state.range(0)));
    QImage image = newImage();
    QPolygon poly;
    const QFont font = fixedFont(11);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::black);
        double lo = 1e300;
        double hi = -1e300;
        for (auto it = scene.series.cbegin(); it != scene.series.cend(); ++it) {
            lo = std::min(lo, it.key().min);
            hi = std::max(hi, it.key().max);
        }
        const double perPixel = (hi - lo) / (kHeight - 28);
        const double top = (hi + lo) / 2 + perPixel * kHeight / 2;
        const auto y = [&](double v) { return static_cast<int>((top - v) / perPixel); };
        for (int x : scene.axis.gridX) p.fillRect(x, 0, 1, kHeight, kGrid);
        p.fillRect(kWidth - kAxis, 0, 1, kHeight, kGrid);
        p.setFont(font);
        for (int k = -kHeight / 2 / kRowPitch; k <= kHeight / 2 / kRowPitch; ++k) {
            const int yr = kHeight / 2 + kRowPitch * k;
            const double v = top - yr * perPixel;
            p.fillRect(kAxis, yr, kWidth - 2 * kAxis, 1, kGrid);
            p.setPen(v > 20 ? kRise : kFall);
            p.drawText(QRect(0, yr - 7, 50, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', 2));
            p.drawText(QRect(kWidth - 50, yr - 7, 50, 14), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1%").arg(QString::number((v - 20) / 20 * 100, 'f', 2)));
        }
        for (auto it = scene.series.cbegin(); it != scene.series.cend(); ++it) {
            poly.clear();
            for (auto pt = it->cbegin(); pt != it->cend(); ++pt)
                poly << QPoint(scene.axis.timeX.at(pt.key()), y(pt->price));
            if (it.key().isMain) {
                QPolygon area = poly;
                area << QPoint(poly.last().x(), kHeight) << QPoint(poly.first().x(), kHeight);
                QLinearGradient g(0, 0, 0, kHeight * 1.1);
                g.setColorAt(0, QColor(27, 45, 71, 254));
                g.setColorAt(1, QColor(29, 41, 54, 0));
                p.setPen(Qt::NoPen);
                p.setBrush(g);
                p.drawPolygon(area);
                p.setBrush(Qt::NoBrush);
            }
            p.setPen(it.key().color);
            p.drawPolyline(poly);
        }
        // The main series: its last price across, the cross-hair on the marked point, the
        // user's cost across; each with a value box at both ends; a dot on each line's end.
        auto mainSeries = scene.series.cbegin();
        while (!mainSeries.key().isMain) ++mainSeries;
        const TimerData& marked = mainSeries->value(scene.axis.curTime);
        p.fillRect(scene.axis.curX, 0, 1, kHeight, kLabel);
        for (const double v : {mainSeries->last().price, marked.price, 19.5}) {
            p.fillRect(kAxis, y(v), kWidth - 2 * kAxis, 1, kLabel);
            plainValueLabel(p, 0, y(v), QString::number(v, 'f', 2));
            const QString pct = QString::number((v - 20) / 20 * 100, 'f', 2);
            plainValueLabel(p, kWidth - kAxis, y(v), QStringLiteral("%1%").arg(pct));
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        for (auto it = scene.series.cbegin(); it != scene.series.cend(); ++it) {
            p.setBrush(it.key().color);
            p.drawEllipse(QRectF(poly.last().x() - 3, y(it->last().price) - 3, 6, 6));
            p.drawEllipse(QRectF(scene.axis.curX - 3, y(it->value(scene.axis.curTime).price) - 3, 6, 6));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        plainQuoteBox(p, marked.tooltip, kAxis);
        // The position box: seven named figures.
        const int boxLeft = kWidth - 176;
        p.fillRect(boxLeft, kHeight - 130, 116, 128, QColor(54, 62, 68, 100));
        for (int k = 0; k < 7; ++k) {
            const QRect r(boxLeft + 2, kHeight - 130 + 18 * k, 114, 18);
            p.setPen(kText);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Figure %1:").arg(k));
            p.setPen(kRise);
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, QString::number(1000.5 * k, 'f', 2));
        }
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
    if (scene.points == 241) keepPicture(image, "TimerPlainScene");
}

// A full trading day of minute points: 241 (Shanghai, Shenzhen) and 391 (New York).
BENCHMARK(BM_TimerPannalRepaint)->Arg(241)->Arg(391)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerPlainScene)->Arg(241)->Arg(391)->Unit(benchmark::kMillisecond);

// ---- the indicator panels: volume bars with two averages, and MACD ----

enum IndicatorKind { Volume = 0, Macd = 1 };

template <typename TimeOf>
QList<MapTargetData> indicatorSeries(IndicatorKind kind, int n, TimeOf timeOf)
{
    TargetSeries first;
    TargetSeries fast;
    TargetSeries slow;
    for (int i = 0; i < n; ++i) {
        const QDateTime t = timeOf(i);
        const double wave = std::sin(i / 17.0);
        if (kind == Volume) {
            first[t] = TargetData{1e6 * (2 + wave + (i % 7) * 0.1), i % 2};
            fast[t].value = 1e6 * (2 + 0.8 * wave);
            slow[t].value = 1e6 * (2 + 0.5 * std::sin(i / 29.0));
        } else {
            first[t] = TargetData{0.3 * wave, 0};
            fast[t].value = 0.4 * std::sin(i / 23.0);
            slow[t].value = 0.4 * std::sin(i / 31.0);
        }
    }
    QList<MapTargetData> list;
    MapTargetData m;
    m.setListData(first);
    m.setType(kind == Volume ? TargetDataRect : TargetDataLine);
    m.setTargetDataName(kind == Volume ? QStringLiteral("VOL") : QStringLiteral("MACD"));
    list << m;
    const TargetSeries* lines[] = {&fast, &slow};
    for (int s = 0; s < 2; ++s) {
        MapTargetData l;
        l.setListData(*lines[s]);
        l.setType(TargetDataPath);
        l.setColor(kLineColors[s + 1]);
        l.setTargetDataName(QStringLiteral("L%1").arg(s));
        list << l;
    }
    return list;
}

// Plain drawing of an indicator scene: bars (volume from the bottom, MACD from zero) and lines.
void plainIndicator(QPainter& p, const QList<MapTargetData>& list, const std::map<QDateTime, int>& timeX, int barW,
                    int left, bool twoAxes, QPolygon& poly)
{
    double lo = 0;
    double hi = 0;
    for (const MapTargetData& s : list)
        for (const TargetData& d : s.getlistData()) {
            lo = std::min(lo, d.value);
            hi = std::max(hi, d.value);
        }
    const bool volume = list.first().getType() == TargetDataRect;
    if (!volume) hi = -(lo = -std::max(std::fabs(lo), std::fabs(hi)));
    const double perPixel = (hi - lo) / (kHeight - 10);
    const double top = lo + (kHeight - 5) * perPixel;
    const auto y = [&](double v) { return static_cast<int>((top - v) / perPixel); };
    const QFont font = fixedFont(12);
    p.setFont(font);
    p.setPen(kText);
    double v = lo;
    for (int yr = kHeight - 5; yr >= 0; yr -= kRowPitch, v += kRowPitch * perPixel) {
        p.fillRect(left, yr, kWidth - kAxis - left, 1, kGrid);
        p.drawText(QRect(kWidth - kAxis, yr - 9, kAxis, 18), Qt::AlignCenter, QString::number(v, 'f', 2));
        if (twoAxes)
            p.drawText(QRect(0, yr - 9, 50, 18), Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', 2));
    }
    const int y0 = volume ? kHeight : y(0);
    for (const MapTargetData& s : list) {
        const auto& values = s.getlistData();
        if (s.getType() == TargetDataPath) {
            poly.clear();
            for (auto it = values.cbegin(); it != values.cend(); ++it) poly << QPoint(timeX.at(it.key()), y(it->value));
            p.setPen(s.getColor());
            p.drawPolyline(poly);
            continue;
        }
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const int x = timeX.at(it.key());
            const int yv = y(it->value);
            p.fillRect(x - barW / 2, std::min(yv, y0), barW, std::abs(y0 - yv) + 1,
                       it->colorType || it->value < 0 ? kFall : kRise);
        }
    }
}

void BM_StockKLineTargetPannalRepaint(benchmark::State& state)
{
    ensureApp();
    const KLineScene scene;
    const auto kind = static_cast<IndicatorKind>(state.range(0));
    const QList<MapTargetData> list = indicatorSeries(kind, KLineScene::bars, barTime);
    StockKLineTargetPannal panel;
    panel.resize(kWidth, kHeight);
    panel.setCross(true);
    QImage image = newImage();
    for (auto _ : state) {
        panel.getThreadDrawCompalteArge(scene.window);
        panel.setTargetData(list);
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    keepPicture(image, kind == Volume ? "StockKLineTargetPannal_VOL" : "StockKLineTargetPannal_MACD");
}

// The plain indicator scene in a loop: grid columns, the scene, the cross-hair's line.
void plainIndicatorLoop(benchmark::State& state, const QList<MapTargetData>& list,
                        const std::map<QDateTime, int>& timeX, const std::vector<int>& gridX, int curX, int barW,
                        int left, bool twoAxes)
{
    QImage image = newImage();
    QPolygon poly;
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::black);
        for (int x : gridX) p.fillRect(x, 0, 1, kHeight, kGrid);
        plainIndicator(p, list, timeX, barW, left, twoAxes, poly);
        p.fillRect(curX, 0, 1, kHeight, kLabel);
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_StockKLineTargetPlainScene(benchmark::State& state)
{
    ensureApp();
    const KLineScene scene;
    const auto kind = static_cast<IndicatorKind>(state.range(0));
    const QList<MapTargetData> list = indicatorSeries(kind, KLineScene::bars, barTime);
    plainIndicatorLoop(state, list, scene.window.timeX, scene.window.gridX, scene.window.curX,
                       KLineGrade::attr(scene.window.grade).barWidth, 0, false);
}

BENCHMARK(BM_StockKLineTargetPannalRepaint)->Arg(Volume)->Arg(Macd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockKLineTargetPlainScene)->Arg(Volume)->Arg(Macd)->Unit(benchmark::kMillisecond);

void BM_TimerTargetPannalRepaint(benchmark::State& state)
{
    ensureApp();
    const TimerScene scene(241);
    const auto kind = static_cast<IndicatorKind>(state.range(0));
    const QList<MapTargetData> list = indicatorSeries(kind, scene.points, minuteTime);
    TimerTargetPannal panel;
    panel.resize(kWidth, kHeight);
    panel.setPaintCross(true);
    QImage image = newImage();
    for (auto _ : state) {
        panel.setData(scene.axis, list);
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    keepPicture(image, kind == Volume ? "TimerTargetPannal_VOL" : "TimerTargetPannal_MACD");
}

void BM_TimerTargetPlainScene(benchmark::State& state)
{
    ensureApp();
    const TimerScene scene(241);
    const auto kind = static_cast<IndicatorKind>(state.range(0));
    const QList<MapTargetData> list = indicatorSeries(kind, scene.points, minuteTime);
    plainIndicatorLoop(state, list, scene.axis.timeX, scene.axis.gridX, scene.axis.curX, 1, kAxis, true);
}

BENCHMARK(BM_TimerTargetPannalRepaint)->Arg(Volume)->Arg(Macd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerTargetPlainScene)->Arg(Volume)->Arg(Macd)->Unit(benchmark::kMillisecond);

// ---- the floor: one fill of the whole image ----

void BM_FullImageFill(benchmark::State& state)
{
    QImage image = newImage();
    for (auto _ : state) {
        image.fill(QColor(30, 33, 36));
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_FullImageFill)->Unit(benchmark::kMillisecond);

// Collects each run's time and prints every repaint against its plain scene and the fill.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median stands for the benchmark.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Iteration) {
                if (!medians.count(r.run_name.str())) times[r.run_name.str()] = r.GetAdjustedRealTime();
            } else if (r.aggregate_name == "median") {
                medians.insert(r.run_name.str());
                times[r.run_name.str()] = r.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto fill = times.find("BM_FullImageFill");
        std::printf("\n%-42s %10s %10s %8s %10s\n", "repaint", "ms", "plain ms", "x plain", "x fill");
        for (const auto& [name, t] : times) {
            // BM_<Panel>Repaint<args> against BM_<Panel less its Pan(n)al>PlainScene<args>.
            const auto at = name.find("Repaint");
            if (at == std::string::npos) continue;
            std::string panel = name.substr(0, at);
            for (const char* tail : {"Pannal", "Panal"}) {
                const std::string t(tail);
                if (panel.size() > t.size() && panel.compare(panel.size() - t.size(), t.size(), t) == 0) {
                    panel.resize(panel.size() - t.size());
                    break;
                }
            }
            const std::string plain = panel + "PlainScene" + name.substr(at + 7);
            const auto base = times.find(plain);
            const double b = base != times.end() ? base->second : 0;
            const double f = fill != times.end() ? fill->second : 0;
            std::printf("%-42s %10.3f %10.3f %8.2f %10.1f\n", name.c_str(), t, b, b > 0 ? t / b : 0.0,
                        f > 0 ? t / f : 0.0);
        }
        if (fill != times.end()) std::printf("%-42s %10.3f\n", "BM_FullImageFill", fill->second);
    }

private:
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
