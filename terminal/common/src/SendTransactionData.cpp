#include <SarvikCommon/SendTransactionData.h>

#include "JsonField.h"

using namespace JsonField;

void SendTransactionData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "code", code);
    writeStr(json, "exchange", exchange);
    writeInt(json, "query_num", query_num);
    writeInt(json, "order", order);
    writeInt(json, "transaction_pagetype", transaction_pagetype);
}

void SendTransactionData::arrayToJson(QJsonArray&) const {}
void SendTransactionData::jsonToObject(const QJsonObject&) {}
void SendTransactionData::jsonToArray(const QJsonArray&) {}
