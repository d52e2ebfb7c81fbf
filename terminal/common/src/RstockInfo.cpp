#include <SarvikCommon/RstockInfo.h>

#include "JsonField.h"

using namespace JsonField;

void RstockInfo::objectToJson(QJsonObject&) const {}
void RstockInfo::arrayToJson(QJsonArray&) const {}

void RstockInfo::jsonToObject(const QJsonObject& json)
{
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
}

void RstockInfo::jsonToArray(const QJsonArray&) {}
