#pragma once

// The trading pages' request records for the order-system trading channel.

#include <QList>
#include <QMetaType>
#include <QString>

// One order of the order ticket.
struct reqOrderdata {
    int volume = 0;
    double price = 0;     // 0 for market orders
    char code[32] = {};   // local 8-bit, zero-terminated
    int exchange = 0;     // QV::ExchangeIDType
    int orderType = 0;    // QV::OrderTypeType
    int timeInForce = 0;  // QV::TimeInForceType
    int priceLevel = 0;
    int orderOption = 0;
    int side = 0;         // 1 buy, 2 sell
    int openClose = 0;    // 1 open, 2 close
    bool marketFlag = false;
    int securityKind = 0; // 0x20000 an option
};

// One condition order: the order's fields, then the condition.
struct reqCondOrderdata {
    int volume = 0;
    double price = 0;
    char code[32] = {};
    int exchange = 0;
    int orderType = 0;
    int timeInForce = 0;
    int priceLevel = 0;
    int orderOption = 0;
    int side = 0;
    int openClose = 0;
    bool marketFlag = false;
    int securityKind = 0;
    int priceReference = 0;  // '0' last, '1' best bid, '2' best ask
    int compareOperator = 0; // '0' ==, '1' !=, '2' <, '3' <=, '4' >, '5' >=
    int trailing = 0;
    int offsetType = 0;
    int conditionType = 0;
    int startDate = 0;
    int startTime = 0;
    int endDate = 0;
    int endTime = 0;
    double offsetValue = 0;
    double triggerPrice = 0;
    char remark[32] = {};
    char conditionOrderId[32] = {};
};

// Where a condition order request comes from: 1 the condition-order table, else the order panel.
using ConditionOrder = int;

struct TradeEntrustReqData {
    QString account;
};
using TradePositionReqData = TradeEntrustReqData;
using TradeConditionReqData = TradeEntrustReqData;

struct TradeEntrustUpdateData {
    QString account;
    QString orderId;
    double price = 0;
    int volume = 0;
    // The sequence number the request goes under (OMSTradeChannel::newRequestId), so that the
    // sender knows its answer; 0: a new one.
    int requestId = 0;
};

struct TradeEntrustCancelData {
    QString account;
    QList<QString> orderIds;
    // As above, for a cancel of one order; several orders go under new numbers.
    int requestId = 0;
};

struct TradeConditionCancelData {
    QString account;
    QString conditionOrderId;
};
