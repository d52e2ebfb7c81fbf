#include <KLineViewKit/TimerSeriesPatch.h>

void TimerSeriesPatch::applyTo(SeriesMap& target) const
{
    SeriesMap next;
    for (auto it = series.cbegin(); it != series.cend(); ++it) {
        const QString& name = it.key().name;
        if (!partial.contains(name)) {
            next.insert(it.key(), it.value());
            continue;
        }
        // Taken out, not copied: a series held only here then changes without a copy.
        QMap<QDateTime, TimerData> points = target.take(it.key());
        const auto gone = removed.constFind(name);
        if (gone != removed.cend())
            for (const QDateTime& t : gone.value()) points.remove(t);
        for (auto p = it.value().cbegin(); p != it.value().cend(); ++p) points.insert(p.key(), p.value());
        // The key is inserted anew: its range and reference change with the points.
        next.insert(it.key(), points);
    }
    target.swap(next);
}
