#include <SarvikCommon/TurbineStockInfo.h>

#include "JsonField.h"

using namespace JsonField;

void TurbineStockInfo::objectToJson(QJsonObject&) const {}
void TurbineStockInfo::arrayToJson(QJsonArray&) const {}

void TurbineStockInfo::jsonToObject(const QJsonObject& json)
{
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
    readStr(json, "name", name);
}

void TurbineStockInfo::jsonToArray(const QJsonArray&) {}
