#pragma once

// The candlestick records: the period, one bar, and the tooltip values that bars and
// time-share points carry. Value types.

#include <KLineViewKit/KLineViewKitExport.h>

#include <QDateTime>
#include <QList>
#include <QString>

// The K-line period.
enum StockType : int {
    StockMinute1 = 0,
    StockMinute5 = 1,
    StockMinute10 = 2,
    StockMinute15 = 3,
    StockMinute30 = 4,
    StockMinute60 = 5,
    StockDay = 6,
    StockWeek = 7,
    StockMonth = 8,
};

// One labelled value of a tooltip; color 0 neutral, 1 red, 2 green.
struct KLINEVIEWKIT_API KLineTooltipValue {
    int color = 0;
    QString name;
    QString value;
};

struct KLINEVIEWKIT_API KLineTooltip {
    QString title;
    QList<KLineTooltipValue> values;
};

// One candlestick bar. The field order open, low, high, close is the declared one.
struct KLINEVIEWKIT_API KLineData {
    QDateTime time;
    KLineTooltip tooltip;
    bool isMax = false;
    bool isMin = false;
    double open = 0;
    double low = 0;
    double high = 0;
    double close = 0;
    int decimals = 2;
    QString rateText;
    double rate = 0;
};
