#pragma once

#include <SarvikBLL/DishBookData.h>
#include <SarvikBLL/SummaryItem.h>

#include <QList>
#include <QMetaType>
#include <QString>

// Everything the order-book panel shows of one instrument.
struct DishDispData {
    QString changeText = QStringLiteral("-");
    QString changeRateText = QStringLiteral("-");
    QString timeText;
    int tradingPhase = 0;
    DishBookData book;
    QList<SummaryItem> summary;
    QString baseText = QStringLiteral("-");
    QString priceText = QStringLiteral("-");
    int precision = 2;
    char timeStatus = 0;
};

Q_DECLARE_METATYPE(DishDispData)
