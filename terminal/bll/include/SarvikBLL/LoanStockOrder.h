#pragma once

#include <SarvikBLL/Export.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One securities-lending (borrow) order, for display; rows are the same when their ids are.
struct SARVIKBLL_API LoanStockOrder {
    int exchange = 0;   // Market::Quote::Exchange
    QString code;
    QString name;       // empty when the stock search does not know the instrument
    QString extraText;
    int securityKind = 0;
    QString orderId;
    int volume = 0;
    int tradedVolume = 0;
    QDateTime orderTime;
    int orderDate = 0;
    int orderClock = 0;
    int status = 0;

    bool operator==(const LoanStockOrder& other) const { return orderId == other.orderId; }
};

Q_DECLARE_METATYPE(LoanStockOrder)
