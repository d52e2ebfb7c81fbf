// The trade message window with 1,000 deals, all pages asked for: scrolling a page of ten cards
// and painting what it exposes, against filling an image of the window's viewport.

#include "BenchApplication.h"
#include "MessageWindow.h"

#include <SarvikBLL/TradeOverInfoData.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QApplication* messageBenchApp()
{
    return benchApplication();
}

struct MessageBenchApp {
    MessageBenchApp() { messageBenchApp(); }
};

struct MessageBenchWindow : MessageBenchApp {
    MessageBenchWindow() : window(nullptr)
    {
        const char* names[] = {"Tencent", "HSBC", "Apple", "Moutai", "Ping An", "AIA", "Meituan"};
        const int exchanges[] = {7, 9, 5, 6};
        for (int i = 0; i < 1000; ++i) {
            TradeOverInfoData d;
            d.tradeId = QStringLiteral("T%1").arg(i);
            d.exchange = exchanges[i % 4];
            d.code = QStringLiteral("%1").arg((i * 7919) % 100000, 5, 10, QChar('0'));
            d.name = QString::fromLatin1(names[i % 7]);
            d.side = i % 3 ? 1 : -1;
            d.volume = 100 * (1 + i % 17);
            d.price = 10 + (i * 37 % 5000) / 100.0;
            d.tradeTime = QDateTime(QDate(2026, 12, 18), QTime(9, 30).addSecs(i * 17));
            // As the order system pushes them; the list keeps them in arrival order.
            window.list()->onTradeOver(d);
        }
        window.show();
        QApplication::processEvents();
        // Every page asked for, as after the user scrolled to the end of the day.
        while (window.list()->shownCount() < 1000) window.list()->addPage();
        QApplication::processEvents();
    }
    MessageWindow window;
};

void BM_MessageWindowScrollPage(benchmark::State& state)
{
    MessageBenchWindow bench;
    QScrollBar* bar = bench.window.scrollBar();
    TradeMessageWidget* list = bench.window.list();
    const int page = 10 * list->rowHeight();
    // 64 distinct page positions over the whole list, visited out of order.
    const int positions = std::min(64, bar->maximum() / page);
    int i = 0;
    int painted = 0;
    for (auto _ : state) {
        bar->setValue(((i++ * 37) % positions) * page);
        list->repaint();
        painted += list->lastPaintCount();
    }
    state.counters["cards/page"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
    state.SetLabel("1,000 deals: scroll a page of ten cards and paint it");
}
BENCHMARK(BM_MessageWindowScrollPage)->Unit(benchmark::kMicrosecond);

// Baseline: one fill of an image the size of the window's viewport.
void BM_MessageWindowViewportFill(benchmark::State& state)
{
    messageBenchApp();
    QImage image(646, 497, QImage::Format_ARGB32_Premultiplied);
    const QColor colours[] = {QColor(0x1d, 0x1f, 0x24), QColor(0x22, 0x25, 0x2a)};
    int i = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), colours[i++ % 2]);
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetLabel("baseline: fill a 646 x 497 image");
}
BENCHMARK(BM_MessageWindowViewportFill)->Unit(benchmark::kMicrosecond);

} // namespace
