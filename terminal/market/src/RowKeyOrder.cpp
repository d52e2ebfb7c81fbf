#include "RowKeyOrder.h"

#include <QHash>
#include <QSet>

int RowKeyOrder::place(QList<QString>& keys, int first, const QList<QString>& answer)
{
    if (first < 0 || first >= keys.size() || answer.isEmpty()) return 0;
    QHash<QString, int> where;
    where.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i) where.insert(keys[i], i);
    QSet<int> placedAt;
    int placed = 0;
    int target = first;
    for (const QString& key : answer) {
        if (target >= keys.size()) break;
        auto it = where.find(key);
        if (it == where.end() || placedAt.contains(it.value())) {
            // Unknown or repeated: the place keeps whatever key it holds.
            ++target;
            continue;
        }
        const int from = it.value();
        if (from != target) {
            const QString moved = keys[target];
            keys.swapItemsAt(from, target);
            where[moved] = from;
            where[key] = target;
        }
        placedAt.insert(target);
        ++placed;
        ++target;
    }
    return placed;
}
