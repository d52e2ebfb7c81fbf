#pragma once

#include <SarvikBLL/Export.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One order of today's orders, for display; rows are the same order when their ids are.
struct SARVIKBLL_API TradeEntrustNodeData {
    int exchange = 0;   // Market::Quote::Exchange
    QString code;
    QString name;       // empty when the stock search does not know the instrument
    QString extraText;
    int securityKind = 0;
    double tradedVolume = 0;
    double volume = 0;
    double price = 0;
    double tradedAmount = 0;
    QString statusText;
    int status = 0;
    QString orderId;
    int side = 0; // 1 buy, -1 sell
    int openClose = 0;
    QString statusInfo;
    int orderType = 0;
    int timeInForce = 0;
    int priceLevel = 0;
    QString orderTypeText;
    double averagePrice = 0;
    QDateTime insertTime;
    QDateTime updateTime;
    QString insertTimeText;
    QString updateTimeText;
    double fee = 0;
    int execType = 0;
    bool fractional = false;
    int instrumentInfo1 = 0;
    int instrumentInfo2 = 0;
    int instrumentInfo3 = 0;
    double instrumentInfo4 = 0;
    QString clientOrderId;

    bool operator==(const TradeEntrustNodeData& other) const { return orderId == other.orderId; }
};

Q_DECLARE_METATYPE(TradeEntrustNodeData)
