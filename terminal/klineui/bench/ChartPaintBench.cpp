// Full repaint time of the chart panels at 1600 x 900 into an image, offscreen.
#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/TimerPannal.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cmath>

namespace {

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

QDateTime barTime(int i)
{
    return QDateTime(QDate(2020, 1, 1).addDays(i), QTime(0, 0));
}

void BM_KLinePanalRepaint(benchmark::State& state)
{
    ensureApp();
    const int bars = 500;
    KLinePanal panel;
    panel.resize(1600, 900);

    // The navigator's window: 500 bars over the 1540 pixels left of the price axis, 3-px bodies.
    ThreadDrawCompalteArge window;
    window.grade = 3;
    window.count = bars;
    window.startTime = barTime(0);
    window.curX = 2 + 3 * 250;
    window.curTime = barTime(250);
    QMap<QDateTime, KLineData> data;
    QList<MapTargetData> lines;
    QMap<QDateTime, TargetData> ma[3];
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
    const QColor colors[] = {Qt::white, Qt::yellow, Qt::magenta};
    for (int s = 0; s < 3; ++s) {
        MapTargetData m;
        m.setListData(ma[s]);
        m.setColor(colors[s]);
        m.setTargetDataName(QStringLiteral("MA%1").arg(s));
        lines << m;
    }
    panel.getThreadDrawCompalteArge(window);
    panel.setKLineData(data);
    panel.setTargetData(lines);
    panel.setCross(true);

    QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["bars"] = bars;
}
BENCHMARK(BM_KLinePanalRepaint)->Unit(benchmark::kMillisecond);

void BM_TimerPannalRepaint(benchmark::State& state)
{
    ensureApp();
    const int points = static_cast<int>(state.range(0));
    TimerPannal panel;
    panel.resize(1600, 900);
    panel.setCenterPrice(20);

    TimerThumbArg axis;
    TimerDataKey mainKey;
    mainKey.name = "price";
    mainKey.isMain = true;
    mainKey.color = Qt::white;
    TimerDataKey avgKey;
    avgKey.name = "avg";
    avgKey.color = Qt::yellow;
    QMap<QDateTime, TimerData> price;
    QMap<QDateTime, TimerData> avg;
    const double step = (1600 - 120) / static_cast<double>(points - 1);
    const QDateTime open(QDate(2024, 3, 4), QTime(9, 30));
    for (int i = 0; i < points; ++i) {
        const QDateTime t = open.addSecs(60 * i);
        axis.timeX[t] = static_cast<int>(60 + i * step);
        if (i % 30 == 0) axis.gridX.push_back(static_cast<int>(60 + i * step));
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
    axis.curTime = open.addSecs(60 * (points / 2));
    axis.curX = axis.timeX[axis.curTime];
    axis.keyStep = 1;
    TimerPannal::SeriesMap series;
    series.insert(mainKey, price);
    series.insert(avgKey, avg);
    panel.setData(axis, series);
    panel.setSelfPrice(19.5, 1000);
    panel.setPaintCross(true);

    QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["points"] = points;
}
// A full trading day of minute points: 241 (Shanghai, Shenzhen) and 391 (New York).
BENCHMARK(BM_TimerPannalRepaint)->Arg(241)->Arg(391)->Unit(benchmark::kMillisecond);

} // namespace
