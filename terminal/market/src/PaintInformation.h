#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>

// One painted cell of a quote row. Rows exchange whole lists of them with the table.
struct PaintInformation {
    bool delayMark = false;          // delay picture at the right edge (frozen cells only)
    QString text = QStringLiteral("--");
    int width = 88;
    QColor color = QColor(QStringLiteral("#dbe2e8"));
    int alignment = 130;             // right, vertically centred
    int flash = 2;                   // 0 risen, 1 fallen, 2 none (value cells only)
};

using PaintCells = QList<std::shared_ptr<PaintInformation>>;
// Row index of the strip → (exchange of the row's instrument, its cells).
using PaintRowMap = QMap<int, QPair<int, PaintCells>>;
