#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// One K-line bar as the market data centre holds it. Prices are single precision as the
// feed sends them; computations widen them to double.
struct KlineInner {
    QDateTime time;     // the bar's time, also its place in a series
    qint32 date = 0;    // yyyyMMdd
    qint32 timeOfDay = 0; // HHMMSSmmm; 0 for day, week and month bars from history
    float preClose = 0;
    float open = 0;
    float high = 0;
    float low = 0;
    float close = 0;
    double volume = 0;
    double amount = 0;
    float extraValue = 0;
    float extraQuantity = 0;
    QString rateText;  // signed number followed by "%"
};
