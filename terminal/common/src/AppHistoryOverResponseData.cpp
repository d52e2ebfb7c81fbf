#include <SarvikCommon/AppHistoryOverResponseData.h>

#include "JsonField.h"

using namespace JsonField;

void AppHistoryOverResponseData::objectToJson(QJsonObject&) const {}
void AppHistoryOverResponseData::arrayToJson(QJsonArray&) const {}

void AppHistoryOverResponseData::jsonToObject(const QJsonObject& json)
{
    readList(json, "details", details);
}

void AppHistoryOverResponseData::jsonToArray(const QJsonArray&) {}
