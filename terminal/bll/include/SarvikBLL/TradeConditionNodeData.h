#pragma once

#include <SarvikBLL/Export.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One condition order, for display; rows are the same when their condition order ids are.
struct SARVIKBLL_API TradeConditionNodeData {
    int exchange = 0;   // Market::Quote::Exchange
    QString code;
    QString name;       // empty when the stock search does not know the instrument
    QString extraText;
    int securityKind = 0;
    QDateTime startTime;
    QDateTime endTime;
    int priceReference = 0;
    int compareOperator = 0;
    double triggerPrice = 0;
    QString firstStampText;
    QString endTimeText;
    int status = 0;
    QString conditionOrderId;
    QDateTime firstStamp;
    QDateTime secondStamp;
    QDateTime triggerTime;
    QString secondStampText;
    int volume = 0;
    double price = 0;
    QString realOrderId;
    int side = 0;
    int openClose = 0;
    QString cancelInfo;
    int orderType = 0;
    int conditionType = 0;
    int trailing = 0;
    int offsetType = 0;
    double offsetValue = 0;

    bool operator==(const TradeConditionNodeData& other) const { return conditionOrderId == other.conditionOrderId; }
};

Q_DECLARE_METATYPE(TradeConditionNodeData)
