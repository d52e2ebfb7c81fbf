#include <SarvikCommon/TurbineStockInfo.h>

#include "JsonField.h"

using namespace JsonField;

void TurbineStockInfo::objectToJson(QJsonObject&) const {}
void TurbineStockInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void TurbineStockInfo::readKeys(const Obj& json)
{
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
    readStr(json, "name", name);
}

void TurbineStockInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void TurbineStockInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void TurbineStockInfo::jsonToArray(const QJsonArray&) {}
void TurbineStockInfo::jsonToArray(const JsonTextArray&) {}
