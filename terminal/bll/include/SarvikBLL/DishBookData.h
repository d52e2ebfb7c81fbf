#pragma once

#include <SarvikBLL/DishPriceLevel.h>
#include <SarvikBLL/Export.h>

#include <QList>
#include <QString>

// The ten-level book of the order-book panel.
struct SARVIKBLL_API DishBookData {
    QList<DishPriceLevel> askLevels;
    QList<DishPriceLevel> bidLevels;
    QString avgBidText = QStringLiteral("-");
    QString totalBidText = QStringLiteral("-");
    QString avgAskText = QStringLiteral("-");
    QString totalAskText = QStringLiteral("-");
    double bidShare = 0.5;
    double askShare = 0.5;

    // Texts back to "-", shares to 0.5, every present level reset and renumbered 1, 2, ...
    void reset();
};
