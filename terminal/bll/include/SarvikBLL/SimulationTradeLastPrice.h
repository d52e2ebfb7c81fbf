#pragma once

#include <QMetaType>
#include <QString>

// One last-price line of the trading panel.
struct SimulationTradeLastPrice {
    int color = 0;
    QString price;
    QString change;
};

Q_DECLARE_METATYPE(SimulationTradeLastPrice)
