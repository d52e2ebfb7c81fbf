#pragma once

// What one time-share push changed, for a receiver that keeps the series it was given last.
// A push moves a minute or two; sending every series whole would make the receiver's copy and
// the sender's cache share their points, so the sender's next change copied all of them. A
// receiver that applies this instead changes only the points that moved.

#include <KLineViewKit/KLineViewKitExport.h>
#include <KLineViewKit/TimerRecords.h>

#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QVector>

struct KLINEVIEWKIT_API TimerSeriesPatch {
    using SeriesMap = QMap<TimerDataKey, QMap<QDateTime, TimerData>>;

    // Every series after the push, under its key as it now stands. A series named in `partial`
    // holds only the points that were set; any other series is given whole.
    SeriesMap series;
    QSet<QString> partial;
    // Per partial series, the times of points that went; removed before the set points go in.
    QMap<QString, QVector<QDateTime>> removed;

    // Makes `target` the series the push stands for, given that it holds what the sender sent
    // before (whole or as patches). Series that are not in `series` go. When `target` is the
    // only holder of its points they are changed in place; copies held elsewhere never change.
    void applyTo(SeriesMap& target) const;
};

Q_DECLARE_METATYPE(TimerSeriesPatch)
