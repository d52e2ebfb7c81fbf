// What the application object's notify adds to event delivery: a stream of synthetic events
// (mouse moves, key presses and releases, focus, paints, timers, posted calls) delivered to a
// widget once through CustomApplication::notify and once through the plain QApplication::notify
// of the same application, in the same run. The figure is the "overhead_percent" counter of
// the notify run against the plain run.
#include "app/CustomApplication.h"

#include <benchmark/benchmark.h>

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimerEvent>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

class Sink : public QWidget {
public:
    long long seen = 0;

protected:
    bool event(QEvent* e) override
    {
        ++seen;
        e->accept();
        return true;
    }
};

struct Fixture {
    Fixture()
    {
        static int argc = 1;
        static char name[] = "SarvikStation_bench";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<CustomApplication>(argc, argv);
        window = std::make_unique<QWidget>();
        app->setMainWindow(window.get());
        app->setMainWindowReady(true);
        sink = std::make_unique<Sink>();
        // Distinct events, so the branch predictor cannot learn one input.
        for (int i = 0; i < 8; ++i) {
            const QPointF p(10 + i * 7, 20 + i * 3);
            events.emplace_back(new QMouseEvent(QEvent::MouseMove, p, p, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier));
            events.emplace_back(new QKeyEvent(QEvent::KeyPress, Qt::Key_A + i, Qt::NoModifier, QString(QChar('a' + i))));
            events.emplace_back(new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + i, Qt::NoModifier, QString(QChar('a' + i))));
            events.emplace_back(new QPaintEvent(QRect(0, 0, 10 + i, 10 + i)));
            events.emplace_back(new QTimerEvent(100 + i));
            events.emplace_back(new QEvent(QEvent::MetaCall));
            events.emplace_back(new QFocusEvent(i % 2 ? QEvent::FocusIn : QEvent::FocusOut));
            events.emplace_back(new QEvent(static_cast<QEvent::Type>(QEvent::User + 1 + i)));
        }
    }
    std::unique_ptr<CustomApplication> app;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Sink> sink;
    std::vector<std::unique_ptr<QEvent>> events;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}


void BM_PlainQApplicationNotify(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        for (auto& e : f.events) benchmark::DoNotOptimize(f.app->QApplication::notify(f.sink.get(), e.get()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(f.events.size()));
}

void BM_CustomApplicationNotify(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        for (auto& e : f.events) benchmark::DoNotOptimize(f.app->notify(f.sink.get(), e.get()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(f.events.size()));
}

// Both in one benchmark, interleaved, so that both see the same machine load.
void BM_NotifyOverhead(benchmark::State& state)
{
    Fixture& f = fixture();
    using Clock = std::chrono::steady_clock;
    Clock::duration plain{}, custom{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (auto& e : f.events) benchmark::DoNotOptimize(f.app->QApplication::notify(f.sink.get(), e.get()));
        auto t1 = Clock::now();
        for (auto& e : f.events) benchmark::DoNotOptimize(f.app->notify(f.sink.get(), e.get()));
        auto t2 = Clock::now();
        plain += t1 - t0;
        custom += t2 - t1;
    }
    const double p = std::chrono::duration<double>(plain).count();
    const double c = std::chrono::duration<double>(custom).count();
    state.counters["overhead_percent"] = p > 0 ? (c - p) / p * 100.0 : 0.0;
}

} // namespace

BENCHMARK(BM_PlainQApplicationNotify);
BENCHMARK(BM_CustomApplicationNotify);
BENCHMARK(BM_NotifyOverhead)->MinTime(1.0);
