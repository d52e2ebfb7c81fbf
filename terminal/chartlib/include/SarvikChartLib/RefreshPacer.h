#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QObject>
#include <QtGlobal>

#include <functional>

class QTimer;

// Paces a panel's refreshes under a stream of pushes: the first request after a quiet spell (a few
// intervals, HandOverTick::kQuietIntervals) refreshes at once, later ones are folded into one
// refresh at the end of the interval or the grid's next tick,
// so the panel refreshes at most once an interval and always ends on the last state. An
// interval ends on the tick the channels' hand-overs share (the first at least half an interval
// after its start), so panels and channels fed by one push keep one phase.
// GUI thread (the thread of `parent`).
class SARVIKCHARTLIB_API RefreshPacer : public QObject {
    Q_OBJECT
public:
    // Ten refreshes a second: a book or deal table read faster than that is not read by anyone.
    static constexpr int kDefaultIntervalMs = 100;

    RefreshPacer(std::function<void()> refresh, QObject* parent, int intervalMs = kDefaultIntervalMs);
    ~RefreshPacer() override;

    void request();
    // Drops a folded refresh (the panel was cleared or switched and refreshes by itself).
    void cancel();
    // Tests: runs a folded refresh now, as the interval's end would.
    void flush();

    bool pending() const { return dirty; }
    void setInterval(int ms);
    int interval() const;
    QTimer* timer() const { return pace; }

private:
    void onInterval();
    void openInterval();
    void run();

    std::function<void()> refresh;
    QTimer* pace = nullptr;
    bool dirty = false;
    bool refreshed = false;
    qint64 lastRefreshMs = 0;
    int intervalMs;
};
