#pragma once

#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

#include <cstdint>

// One row of the market table.
struct SarvikQuoteTableData {
    double lastPrice = 0;
    double change = 0;
    double changeRate = 0;
    double bidPrice = 0;
    double askPrice = 0;
    double turnover = 0;
    double openPrice = 0;
    double highPrice = 0;
    double lowPrice = 0;
    double spareValue1 = 0;
    double spareValue2 = 0;
    double spareValue3 = 0;
    double spareValue4 = 0;
    double preClose = 0;
    double turnoverRate = 0;
    double swingRate = 0;
    double totalShares = 0;
    double totalValue = 0;
    double peRatio = 0;
    double pbRatio = 0;
    double floatShares = 0;
    double floatValue = 0;
    double limitUpPrice = 0;
    double limitDownPrice = 0;
    std::int64_t activeSellVolume = 0;
    std::int64_t activeBuyVolume = 0;
    std::int64_t volume = 0;
    QString code;
    QString name;
    QString extraText;
    int exchange = 0;
    int bidVolume = 0;
    int askVolume = 0;
    int decimals = 3;
    int quoteTime = 0;
    bool inWatchList = false;
};

using SarvikQuoteTableDataPtr = QSharedPointer<SarvikQuoteTableData>;

Q_DECLARE_METATYPE(SarvikQuoteTableDataPtr)
Q_DECLARE_METATYPE(QList<SarvikQuoteTableDataPtr>)
