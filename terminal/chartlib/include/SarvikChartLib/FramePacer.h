#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <vector>

class QTimer;
class QWidget;

// Caps how often the application's windows repaint. Under a stream of pushes each panel asks
// for its repaint as its data changes, and every turn of the event loop would paint the window
// again, a hundred and more frames a second that nobody can read. Installed on the application,
// the pacer lets a window's repaint request through when the window last painted at least a
// frame ago; a request within the frame waits for the frame's end, when everything that changed
// meanwhile is painted at once (Qt keeps gathering the dirty regions while no request is
// handled). Painting forced by the window system (expose, resize) is not paced. GUI thread.
class SARVIKCHARTLIB_API FramePacer : public QObject {
    Q_OBJECT
public:
    // 25 frames a second: smooth to the eye, a fraction of the cost of painting every push.
    static constexpr int kDefaultFrameMs = 40;

    explicit FramePacer(int frameMs = kDefaultFrameMs, QObject* parent = nullptr);
    ~FramePacer() override;

    // Repaints let through and repaint requests held back (a request held and later painted
    // counts once in each), for benchmarks and tests.
    long long paintsPassed() const { return passed; }
    long long requestsHeld() const { return held; }
    int frameMs() const { return frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Window {
        QPointer<QWidget> widget;
        qint64 lastPaintMs = 0;
        bool waiting = false;
    };
    Window& windowFor(QWidget* widget);
    void releaseDue();
    void scheduleRelease();

    int frame;
    QElapsedTimer clock;
    QTimer* releaseTimer = nullptr;
    std::vector<Window> windows;
    bool sending = false;
    long long passed = 0;
    long long held = 0;
};
