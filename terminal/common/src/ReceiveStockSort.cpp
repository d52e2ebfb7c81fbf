#include <SarvikCommon/ReceiveStockSort.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveStockSort::objectToJson(QJsonObject&) const {}
void ReceiveStockSort::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveStockSort::readKeys(const Obj& json)
{
    readInt(json, "order", order);
    readStr(json, "code", code);
    readStr(json, "exchange", exchange);
}

void ReceiveStockSort::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveStockSort::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveStockSort::jsonToArray(const QJsonArray&) {}
void ReceiveStockSort::jsonToArray(const JsonTextArray&) {}
