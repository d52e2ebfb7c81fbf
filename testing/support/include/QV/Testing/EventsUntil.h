#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <thread>

namespace QV {
namespace Testing {

// Runs the calling thread's events until the condition holds; false once limitMs have passed.
inline bool eventsUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

} // namespace Testing
} // namespace QV
