#pragma once

#include <SarvikBLL/Export.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One deal of today, for display; rows are the same deal when their trade ids are.
struct SARVIKBLL_API TradeOverInfoData {
    int exchange = 0;   // Market::Quote::Exchange
    QString code;
    QString name;       // empty when the stock search does not know the instrument
    QString extraText;
    int securityKind = 0;
    QString tradeId;
    QString orderId;
    int side = 0;
    int dealAttribute = 0;
    double volume = 0;
    double amount = 0;
    double price = 0;
    QDateTime tradeTime;
    QString tradeTimeText;
    bool fractional = false;

    bool operator==(const TradeOverInfoData& other) const { return tradeId == other.tradeId; }
};

Q_DECLARE_METATYPE(TradeOverInfoData)
