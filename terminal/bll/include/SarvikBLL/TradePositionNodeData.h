#pragma once

#include <SarvikBLL/Export.h>

#include <QMetaType>
#include <QString>

// One position, for display.
struct SARVIKBLL_API TradePositionNodeData {
    int exchange = 0;   // Market::Quote::Exchange
    QString code;
    QString name;       // empty when the stock search does not know the instrument
    QString extraText;
    int securityKind = 0;
    double lastPrice = 0;
    double costPrice = 0;
    int sellable = 0;
    double marketValue = 0;
    double profitRatio = 0;
    double profit = 0;
    double share = 0;
    int volumeInt = 0;
    double exchangeRate = 0;
    double totalMarketValue = 0;
    double loanRate = 0;
    double costPriceNet = 0;
    double volume = 0;
    double sellableVolume = 0;
    bool specialFlag = false;
    bool secondFlag = true;
    // The order system's currency of the position (QV::CurrencyType: 1 CNY, 2 HKD, 3 USD; 0
    // unknown): the cash it was bought with, whose totals a row of another market joins.
    int currency = 0;
};

Q_DECLARE_METATYPE(TradePositionNodeData)
