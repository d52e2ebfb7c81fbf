#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <functional>

// Paces a channel's hand-overs on its own thread: a hand-over asked within the interval of the
// last one waits for the interval's end, when `onDue` runs. Lives and is used on the thread of
// its parent (a child of it, it moves with it).
class HandOverPacer {
public:
    HandOverPacer(QObject* parent, int intervalMs, std::function<void()> onDue)
        : interval(intervalMs), timer(new QTimer(parent))
    {
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, parent, std::move(onDue));
    }

    void setInterval(int ms) { interval = ms < 0 ? 0 : ms; }
    // True when the hand-over must wait (the interval's end is then due); unless forced.
    bool mustWait(bool force)
    {
        if (force || interval <= 0 || !last.isValid() || last.elapsed() >= interval) {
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
            timer->start(int(interval - last.elapsed()));
        }
        return true;
    }
    // A hand-over was made: the interval starts now.
    void handedOver() { last.start(); }
    // The next hand-over goes at once (another instrument).
    void restart() { last.invalidate(); }

private:
    int interval;
    QElapsedTimer last;
    QTimer* timer;
    bool stopsWithThread = false;
};
