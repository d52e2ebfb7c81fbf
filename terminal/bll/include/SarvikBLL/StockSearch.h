#pragma once

#include <SarvikBLL/Export.h>

#include <QMetaType>
#include <QString>

// The one small value record by which every part of the terminal names an instrument; it is
// also the frame message the pages pass each other. kind -1 is "nothing" and the "not found"
// answer of every lookup.
class SARVIKBLL_API StockSearch {
public:
    enum Kind { KindNone = -1, KindInstrument = 0, KindFunction = 1, KindCommand = 2 };

    int kind = KindNone;
    int target = -1;        // module number of the page to take it (1 the page in front)
    int precision = 3;      // decimals of its prices
    int command = -1;       // command number of a kind-2 record
    int tradingUnit = 0;    // board lot
    int exchange = 0;       // Market::Quote::Exchange
    double priceTick = 0;
    double preClose = 0;
    double lastPrice = 0;
    bool flag = false;
    bool greyMarket = false;
    QString code;
    QString shortName;      // Latin letters a user types to find it (pinyin initials for A-shares)
    QString name = QStringLiteral("");
    QString exchangeName;
    int instrumentType = 0; // 4 index; 0x10000 futures; 0x20000 US option
    int currency = 0;
    int tickRule = 0;
    int tradeState = 0;
    int tickClass = -1;     // US option tick class: 1 penny_all, 2 penny_3, 3 nickel
    // Quotes always real time, whatever the user's rights (the watch list then shows no delay
    // tag). The instrument files carry no such field today, so it stays false.
    bool alwaysRealTime = false;

    // "code.exchange"
    QString getStock() const;
    // Same code (exact) and exchange; nothing else counts.
    bool operator==(const StockSearch& other) const { return exchange == other.exchange && code == other.code; }
    bool operator!=(const StockSearch& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(StockSearch)
