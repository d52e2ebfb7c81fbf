#include <SarvikChartLib/RefreshPacer.h>

#include <QTimer>

RefreshPacer::RefreshPacer(std::function<void()> refreshWork, QObject* parent, int intervalMs)
    : QObject(parent), refresh(std::move(refreshWork))
{
    pace = new QTimer(this);
    pace->setSingleShot(true);
    pace->setInterval(intervalMs);
    connect(pace, &QTimer::timeout, this, &RefreshPacer::onInterval);
}

RefreshPacer::~RefreshPacer() = default;

void RefreshPacer::request()
{
    if (pace->isActive()) {
        dirty = true;
        return;
    }
    // The interval starts with this refresh: requests until its end are folded.
    pace->start();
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
    pace->setInterval(ms);
}

int RefreshPacer::interval() const
{
    return pace->interval();
}

void RefreshPacer::onInterval()
{
    if (!dirty) return;
    dirty = false;
    // A folded refresh opens the next interval, so a steady stream runs once an interval.
    pace->start();
    if (refresh) refresh();
}
