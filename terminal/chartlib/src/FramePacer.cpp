#include <SarvikChartLib/FramePacer.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

} // namespace

FramePacer::FramePacer(int frameMs, QObject* parent)
    : QObject(parent), frame(std::max(1, frameMs)), unattendedFrame(frame), lastInputMs(0)
{
    clock.start();
    releaseTimer = new QTimer(this);
    releaseTimer->setSingleShot(true);
    releaseTimer->setTimerType(Qt::PreciseTimer);
    connect(releaseTimer, &QTimer::timeout, this, &FramePacer::releaseDue);
}

FramePacer::~FramePacer() = default;

void FramePacer::setUnattendedFrame(int frameMs, int quietMs)
{
    unattendedFrame = std::max(frame, frameMs);
    unattendedAfter = std::max(0, quietMs);
    // A pacer set up counts as just used: the start is the user's own doing.
    lastInputMs = clock.elapsed();
}

bool FramePacer::attended(qint64 now) const
{
    return now - lastInputMs < unattendedAfter;
}

int FramePacer::frameAt(qint64 now) const
{
    return unattendedFrame == frame || attended(now) ? frame : unattendedFrame;
}

int FramePacer::frameMs() const
{
    return frameAt(clock.elapsed());
}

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
    w.lastPaintMs = clock.elapsed() - unattendedFrame;
    windows.push_back(w);
    return windows.back();
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::UpdateRequest) {
        if (unattendedFrame != frame && isInput(type)) {
            const qint64 now = clock.elapsed();
            const bool wasAttended = attended(now);
            lastInputMs = now;
            // A paint held for the long frame comes at the short one's end.
            if (!wasAttended) scheduleRelease();
        }
        return QObject::eventFilter(watched, event);
    }
    if (sending || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow()) return QObject::eventFilter(watched, event);
    Window& w = windowFor(widget);
    const qint64 now = clock.elapsed();
    if (!w.waiting && now - w.lastPaintMs >= frameAt(now)) {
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
    const qint64 now = clock.elapsed();
    const int length = frameAt(now);
    qint64 due = std::numeric_limits<qint64>::max();
    for (const Window& w : windows)
        if (w.waiting && w.widget) due = std::min(due, w.lastPaintMs + length);
    if (due == std::numeric_limits<qint64>::max()) return;
    const qint64 wait = std::max<qint64>(0, due - now);
    if (!releaseTimer->isActive() || releaseTimer->remainingTime() > wait) releaseTimer->start(static_cast<int>(wait));
}

void FramePacer::releaseDue()
{
    const qint64 now = clock.elapsed();
    const int length = frameAt(now);
    std::vector<QPointer<QWidget>> due;
    for (Window& w : windows) {
        if (!w.waiting || !w.widget || now - w.lastPaintMs < length) continue;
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
