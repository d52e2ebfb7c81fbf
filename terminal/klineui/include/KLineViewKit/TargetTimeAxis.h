#pragma once

// Times in strictly increasing order that several indicator series can share: series computed
// from one run of bars point into one axis instead of each holding its own copy of every time.

#include <KLineViewKit/KLineViewKitExport.h>

#include <QDateTime>
#include <QVector>

class KLINEVIEWKIT_API TargetTimeAxis {
public:
    TargetTimeAxis() = default;

    // False, leaving `out` unchanged, unless each time is later than the one before it.
    static bool fromTimes(QVector<QDateTime> times, TargetTimeAxis& out);

    int size() const { return times.size(); }
    const QVector<QDateTime>& values() const { return times; }

private:
    QVector<QDateTime> times;
};
