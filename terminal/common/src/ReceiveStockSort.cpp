#include <SarvikCommon/ReceiveStockSort.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveStockSort::objectToJson(QJsonObject&) const {}
void ReceiveStockSort::arrayToJson(QJsonArray&) const {}

void ReceiveStockSort::jsonToObject(const QJsonObject& json)
{
    readInt(json, "order", order);
    readStr(json, "code", code);
    readStr(json, "exchange", exchange);
}

void ReceiveStockSort::jsonToArray(const QJsonArray&) {}
