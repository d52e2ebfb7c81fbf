#include <SarvikChartLib/RefreshPacer.h>

#include <SarvikBLL/HandOverTick.h>

#include <QTimer>

RefreshPacer::RefreshPacer(std::function<void()> refreshWork, QObject* parent, int intervalMs)
    : QObject(parent), refresh(std::move(refreshWork)), intervalMs(intervalMs < 0 ? 0 : intervalMs)
{
    pace = new QTimer(this);
    pace->setSingleShot(true);
    // Panels of one instrument refresh on one tick: a coarse timer could end a few ms off it.
    pace->setTimerType(Qt::PreciseTimer);
    connect(pace, &QTimer::timeout, this, &RefreshPacer::onInterval);
}

RefreshPacer::~RefreshPacer() = default;

void RefreshPacer::request()
{
    if (pace->isActive()) {
        dirty = true;
        return;
    }
    const qint64 now = HandOverTick::nowMs();
    if (refreshed && !HandOverTick::quietSince(now, lastRefreshMs, intervalMs)) {
        // A stream a little slower than the interval: the grid's next tick, where the channels
        // hand the same push over.
        dirty = true;
        pace->start(HandOverTick::untilNextTick(now, intervalMs));
        return;
    }
    // The interval starts with this refresh: requests until its end are folded.
    openInterval();
    run();
}

void RefreshPacer::run()
{
    refreshed = true;
    lastRefreshMs = HandOverTick::nowMs();
    if (refresh) refresh();
}

void RefreshPacer::cancel()
{
    dirty = false;
}

void RefreshPacer::flush()
{
    if (!dirty) return;
    pace->stop();
    onInterval();
}

void RefreshPacer::setInterval(int ms)
{
    intervalMs = ms < 0 ? 0 : ms;
}

int RefreshPacer::interval() const
{
    return intervalMs;
}

void RefreshPacer::openInterval()
{
    // The interval ends on the shared tick after it, where the channels hand over too, so the
    // panels of one push refresh together (see HandOverTick::nextTickAfter).
    const qint64 now = HandOverTick::nowMs();
    pace->start(HandOverTick::waitAfter(now, now, intervalMs));
}

void RefreshPacer::onInterval()
{
    if (!dirty) return;
    dirty = false;
    // A folded refresh opens the next interval, so a steady stream runs once an interval.
    openInterval();
    run();
}
