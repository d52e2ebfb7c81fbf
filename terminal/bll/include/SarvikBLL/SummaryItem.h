#pragma once

#include <QString>

// One row of the quote summary; color is a colour index (0 neutral, 1 red, 2 green).
struct SummaryItem {
    QString label;
    QString value = QStringLiteral("--");
    int color = 0;
};
