#include <SarvikCommon/ResponseBottomIndexInfo.h>

#include "JsonField.h"

using namespace JsonField;

void ResponseBottomIndexInfo::objectToJson(QJsonObject&) const {}
void ResponseBottomIndexInfo::arrayToJson(QJsonArray&) const {}

void ResponseBottomIndexInfo::jsonToObject(const QJsonObject& json)
{
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
    readStr(json, "name", name);
    readStr(json, "time_info", time_info);
    readDtr(json, "time_status", time_status);
}

void ResponseBottomIndexInfo::jsonToArray(const QJsonArray&) {}
