#pragma once

#include <QString>
#include <QtGlobal>

// One row of the order book.
struct DishPriceLevel {
    int level = 0;
    QString priceText = QStringLiteral("-");
    QString volumeText = QStringLiteral("-");
    double price = 0;
    int volume = 0;  // low 32 bits of the feed's volume
    qint64 volume64 = 0;  // the feed's whole volume
    bool panelFlag = false;
    int panelValue = 0;
};
