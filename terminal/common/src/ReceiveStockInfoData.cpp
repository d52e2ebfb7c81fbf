#include <SarvikCommon/ReceiveStockInfoData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveStockInfoData::objectToJson(QJsonObject&) const {}
void ReceiveStockInfoData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveStockInfoData::readKeys(const Obj& json)
{
    readInt(json, "stock_id", stock_id);
    readStr(json, "code", code);
    readStr(json, "exchange", exchange);
    readStr(json, "name", name);
    readStr(json, "type", type);
}

void ReceiveStockInfoData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveStockInfoData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveStockInfoData::jsonToArray(const QJsonArray&) {}
void ReceiveStockInfoData::jsonToArray(const JsonTextArray&) {}
