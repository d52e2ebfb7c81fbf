#include <SarvikChartLib/FramePacer.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>

FramePacer::FramePacer(int frameMs, QObject* parent) : QObject(parent), frame(std::max(1, frameMs))
{
    clock.start();
    releaseTimer = new QTimer(this);
    releaseTimer->setSingleShot(true);
    releaseTimer->setTimerType(Qt::PreciseTimer);
    connect(releaseTimer, &QTimer::timeout, this, &FramePacer::releaseDue);
}

FramePacer::~FramePacer() = default;

FramePacer::Window& FramePacer::windowFor(QWidget* widget)
{
    // Windows that went away leave the list here; a handful of windows at most.
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](const Window& w) { return w.widget.isNull(); }),
                  windows.end());
    for (Window& w : windows)
        if (w.widget == widget) return w;
    Window w;
    w.widget = widget;
    // Its first request paints at once.
    w.lastPaintMs = clock.elapsed() - frame;
    windows.push_back(w);
    return windows.back();
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest || sending || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow()) return QObject::eventFilter(watched, event);
    Window& w = windowFor(widget);
    const qint64 now = clock.elapsed();
    if (!w.waiting && now - w.lastPaintMs >= frame) {
        w.lastPaintMs = now;
        ++passed;
        return false;
    }
    // Held: the window paints at the frame's end whatever is asked until then.
    if (!w.waiting) {
        w.waiting = true;
        ++held;
        scheduleRelease();
    }
    return true;
}

void FramePacer::scheduleRelease()
{
    qint64 due = std::numeric_limits<qint64>::max();
    for (const Window& w : windows)
        if (w.waiting && w.widget) due = std::min(due, w.lastPaintMs + frame);
    if (due == std::numeric_limits<qint64>::max()) return;
    const qint64 wait = std::max<qint64>(0, due - clock.elapsed());
    if (!releaseTimer->isActive() || releaseTimer->remainingTime() > wait) releaseTimer->start(static_cast<int>(wait));
}

void FramePacer::releaseDue()
{
    const qint64 now = clock.elapsed();
    std::vector<QPointer<QWidget>> due;
    for (Window& w : windows) {
        if (!w.waiting || !w.widget || now - w.lastPaintMs < frame) continue;
        w.waiting = false;
        w.lastPaintMs = now;
        due.push_back(w.widget);
    }
    for (const QPointer<QWidget>& widget : due) {
        if (!widget) continue;
        QEvent request(QEvent::UpdateRequest);
        sending = true;
        QCoreApplication::sendEvent(widget, &request);
        sending = false;
        ++passed;
    }
    scheduleRelease();
}
