#include <SarvikCommon/RstockInfo.h>

#include "JsonField.h"

using namespace JsonField;

void RstockInfo::objectToJson(QJsonObject&) const {}
void RstockInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void RstockInfo::readKeys(const Obj& json)
{
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
}

void RstockInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void RstockInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void RstockInfo::jsonToArray(const QJsonArray&) {}
void RstockInfo::jsonToArray(const JsonTextArray&) {}
