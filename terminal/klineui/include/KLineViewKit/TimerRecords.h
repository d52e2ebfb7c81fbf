#pragma once

// The time-share records: one point of a series, and the key that names a series. Value types.

#include <KLineViewKit/KLineRecords.h>
#include <KLineViewKit/KLineViewKitExport.h>

#include <QColor>
#include <QDateTime>
#include <QString>

// One point of a time-share series.
struct KLINEVIEWKIT_API TimerData {
    QDateTime time;
    KLineTooltip tooltip;
    double price = 0;
    double rate = 0;
};

// Identifies one time-share series; only the name orders keys.
struct KLINEVIEWKIT_API TimerDataKey {
    QColor color;
    QString name;
    int decimals = 2;
    bool isMain = false;
    double preClose = 0;
    double max = 0;
    double min = 10000000;
};

inline bool operator<(const TimerDataKey& a, const TimerDataKey& b)
{
    return a.name < b.name;
}
