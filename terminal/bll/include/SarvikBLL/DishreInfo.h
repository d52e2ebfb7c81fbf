#pragma once

#include <QMetaType>
#include <QString>

// The related instrument's quote line (A+H partner, underlying ...).
struct DishreInfo {
    QString priceText;
    QString baseText;
    QString changeText;
    QString changeRateText;
    int color = 0;
};

Q_DECLARE_METATYPE(DishreInfo)
