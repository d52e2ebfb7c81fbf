#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QObject>

#include <functional>

class QTimer;

// Gives the memory the program freed back to the system at an interval. Under a day of pushes
// the decoder threads and the GUI thread free as much as they take, but the allocator keeps the
// freed pages of its per-thread arenas, so the resident size creeps up although nothing is held
// longer: a terminal left open all day then looks as if it leaked. GUI thread.
class SARVIKCHARTLIB_API HeapTrimmer : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 60000;

    // `trim` gives the free memory back (the C library's trim when empty).
    explicit HeapTrimmer(int intervalMs = kDefaultIntervalMs, std::function<void()> trim = {},
                         QObject* parent = nullptr);

    int trimsDone() const { return done; }

private:
    QTimer* timer;
    std::function<void()> trimNow;
    int done = 0;
};
