#include <SarvikCommon/ReceiveStockInfoData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveStockInfoData::objectToJson(QJsonObject&) const {}
void ReceiveStockInfoData::arrayToJson(QJsonArray&) const {}

void ReceiveStockInfoData::jsonToObject(const QJsonObject& json)
{
    readInt(json, "stock_id", stock_id);
    readStr(json, "code", code);
    readStr(json, "exchange", exchange);
    readStr(json, "name", name);
    readStr(json, "type", type);
}

void ReceiveStockInfoData::jsonToArray(const QJsonArray&) {}
