#include <SarvikCommon/ResponseBottomIndexInfo.h>

#include "JsonField.h"

using namespace JsonField;

void ResponseBottomIndexInfo::objectToJson(QJsonObject&) const {}
void ResponseBottomIndexInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ResponseBottomIndexInfo::readKeys(const Obj& json)
{
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
    readStr(json, "name", name);
    readStr(json, "time_info", time_info);
    readTruncatedInt(json, "time_status", time_status);
}

void ResponseBottomIndexInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ResponseBottomIndexInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ResponseBottomIndexInfo::jsonToArray(const QJsonArray&) {}
void ResponseBottomIndexInfo::jsonToArray(const JsonTextArray&) {}
