#include <SarvikCommon/ReceiveTransactionData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTransactionData::objectToJson(QJsonObject&) const {}
void ReceiveTransactionData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveTransactionData::readKeys(const Obj& json)
{
    readWint(json, "order_qty", order_qty);
    readDbl(json, "price", price);
    readStr(json, "time", time);
    readStr(json, "tag", tag);
    readStr(json, "date", date);
    readRoundedInt(json, "order", order);
}

void ReceiveTransactionData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveTransactionData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveTransactionData::jsonToArray(const QJsonArray&) {}
void ReceiveTransactionData::jsonToArray(const JsonTextArray&) {}
