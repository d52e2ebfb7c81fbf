#pragma once

#include <QList>
#include <QString>

// Reorders the table's row keys from a sort answer without ever losing or doubling a key: each
// answered key is swapped into its place, so the list stays a permutation of itself whatever
// the answer holds (unknown keys, repeats, more keys than places).
class RowKeyOrder {
public:
    // Puts answer[i] at position first + i for every i that fits; keys not in the list and
    // repeats of a key already placed by this answer are skipped. Returns how many were placed.
    static int place(QList<QString>& keys, int first, const QList<QString>& answer);
};
