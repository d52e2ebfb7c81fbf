#pragma once

#include <SarvikBLL/MarketTypes.h>

#include <QList>
#include <QMetaType>
#include <QString>

// One index of the bottom ticker with its shown texts.
struct StockIndex {
    Market::Quote::InstrumentKey key;
    QString code;
    QString name;
    int exchange = 0;
    QString lastText;
    QString changeText;
    QString percentText;
    int group = 0;       // 1 A-share, 2 Hong Kong, 3 US, or the configured batch
    int colourCode = 0;  // 0 flat, 1 rising, 2 falling
    int decimals = 3;

    bool operator==(const StockIndex& other) const { return code == other.code && exchange == other.exchange; }
    bool operator!=(const StockIndex& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(StockIndex)
Q_DECLARE_METATYPE(QList<StockIndex>)
