#include <SarvikCommon/ReceiveTransactionData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTransactionData::objectToJson(QJsonObject&) const {}
void ReceiveTransactionData::arrayToJson(QJsonArray&) const {}

void ReceiveTransactionData::jsonToObject(const QJsonObject& json)
{
    readWint(json, "order_qty", order_qty);
    readDbl(json, "price", price);
    readStr(json, "time", time);
    readStr(json, "tag", tag);
    readStr(json, "date", date);
    readVint(json, "order", order);
}

void ReceiveTransactionData::jsonToArray(const QJsonArray&) {}
