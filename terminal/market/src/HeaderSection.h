#pragma once

#include <QRect>
#include <QString>

// One section of a quote table header, in header coordinates before the scroll offset.
struct HeaderSection {
    QRect rect;
    QRect gripRect;     // 5 px wide, centred on the right edge
    int index = -1;
    QString title;
    int sortState = 0;  // 0 none, 1 ascending, 2 descending
};
