#pragma once

#include <QDateTime>
#include <QString>

// One K-line bar as the market data centre holds it. Prices are single precision as the
// feed sends them; computations widen them to double.
struct KlineInner {
    QDateTime time;
    float preClose = 0;
    float open = 0;
    float high = 0;
    float low = 0;
    float close = 0;
    double volume = 0;
    double amount = 0;
    QString rateText;  // signed number followed by "%"
};
