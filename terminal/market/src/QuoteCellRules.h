#pragma once

#include "PaintInformation.h"

#include <SarvikBLL/SarvikQuoteTableData.h>

#include <QList>
#include <QString>

// How a market-list record becomes the painted cells of one row, per column set (0 A-share
// block, 1 Hong Kong block, 2 US block, 3 watch list). Pure functions: any thread.
class QuoteCellRules {
public:
    // Text numbers of the scrolled column titles of a set; empty for an unknown set.
    static QList<int> scrolledTitles(int columnSet);
    static QList<QString> scrolledTitleTexts(int columnSet);

    struct Row {
        const SarvikQuoteTableData* record = nullptr;  // null: every cell keeps its default
        const SarvikQuoteTableData* stored = nullptr;  // null: nothing flashes
        int rowNumber = 0;
        bool noData = false;   // change to low show "--"
        bool delayed = false;  // the code carries the delay mark
    };
    // `widths`: the row-number width, the two frozen sections, then the scrolled sections;
    // columns beyond a short list keep the default width.
    static PaintCells build(const Row& row, int columnSet, const QList<int>& widths);

    // Flash direction of two formatted amounts: 0 rise, 1 fall, 2 equal (or not comparable).
    static int compareUnitTexts(QString newText, QString oldText, int exchange, bool isAmount);

    static QString handUnitText();
};
