#pragma once

#include <SarvikBLL/HandOverTick.h>

#include <QObject>
#include <QThread>
#include <QTimer>

#include <functional>

// Paces a channel's hand-overs on its own thread: a hand-over asked within a few intervals of the
// last one (HandOverTick::kQuietIntervals) waits for the shared tick that follows it, when
// `onDue` runs. Lives and is used on the thread of its parent (a child of it, it moves with it).
class HandOverPacer {
public:
    HandOverPacer(QObject* parent, int intervalMs, std::function<void()> onDue)
        : interval(intervalMs), timer(new QTimer(parent))
    {
        timer->setSingleShot(true);
        // The channels' timers end on one tick: a coarse timer could end a few ms off it.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, parent, std::move(onDue));
    }

    void setInterval(int ms) { interval = ms < 0 ? 0 : ms; }
    // True when the hand-over must wait (the tick is then due); unless forced.
    bool mustWait(bool force)
    {
        const qint64 now = HandOverTick::nowMs();
        if (force || interval <= 0 || !handed || HandOverTick::quietSince(now, last, interval)) {
            timer->stop();
            return false;
        }
        if (!timer->isActive()) {
            // The channel is deleted on another thread once its own has ended: the timer is
            // stopped as that thread ends, where it runs, or Qt warns of a timer stopped elsewhere.
            if (!stopsWithThread) {
                QObject::connect(QThread::currentThread(), &QThread::finished, timer, &QTimer::stop,
                                 Qt::DirectConnection);
                stopsWithThread = true;
            }
            // Within the interval: its closing tick; after it (a stream a little slower than the
            // interval), the grid's next tick.
            timer->start(now - last < interval ? HandOverTick::waitAfter(now, last, interval)
                                               : HandOverTick::untilNextTick(now, interval));
        }
        return true;
    }
    // A hand-over was made: the interval starts now.
    void handedOver()
    {
        last = HandOverTick::nowMs();
        handed = true;
    }
    // The next hand-over goes at once (another instrument).
    void restart() { handed = false; }

private:
    int interval;
    qint64 last = 0;
    bool handed = false;
    QTimer* timer;
    bool stopsWithThread = false;
};
