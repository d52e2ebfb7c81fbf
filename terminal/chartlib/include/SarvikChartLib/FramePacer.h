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
// handled). Painting forced by the window system (expose, resize) is not paced. While nobody
// works in the application (no key, button, wheel or pointer move for a while) a longer frame may
// apply: a terminal left open beside other programs then spends far less on repainting the
// market, and the first input brings the short frame back at once. GUI thread.
class SARVIKCHARTLIB_API FramePacer : public QObject {
    Q_OBJECT
public:
    // 25 frames a second: smooth to the eye, a fraction of the cost of painting every push.
    static constexpr int kDefaultFrameMs = 40;

    // The terminal's frame while nobody works in it: five frames a second, a second after the
    // last input.
    static constexpr int kUnattendedFrameMs = 200;
    static constexpr int kUnattendedAfterMs = 1000;

    explicit FramePacer(int frameMs = kDefaultFrameMs, QObject* parent = nullptr);
    ~FramePacer() override;

    // From quietMs after the last input the frame is frameMs (never shorter than the frame
    // given to the constructor); without this call the one frame applies throughout.
    void setUnattendedFrame(int frameMs, int quietMs);

    // Repaints let through and repaint requests held back (a request held and later painted
    // counts once in each), for benchmarks and tests.
    long long paintsPassed() const { return passed; }
    long long requestsHeld() const { return held; }
    // The frame that applies now.
    int frameMs() const;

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

    bool attended(qint64 now) const;
    int frameAt(qint64 now) const;

    int frame;
    int unattendedFrame;
    int unattendedAfter = 0;
    qint64 lastInputMs;
    QElapsedTimer clock;
    QTimer* releaseTimer = nullptr;
    std::vector<Window> windows;
    bool sending = false;
    long long passed = 0;
    long long held = 0;
};
