#include <SarvikCommon/AppHistoryOverResponseData.h>

#include "JsonField.h"

using namespace JsonField;

void AppHistoryOverResponseData::objectToJson(QJsonObject&) const {}
void AppHistoryOverResponseData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void AppHistoryOverResponseData::readKeys(const Obj& json)
{
    readList(json, "details", details);
}

void AppHistoryOverResponseData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void AppHistoryOverResponseData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void AppHistoryOverResponseData::jsonToArray(const QJsonArray&) {}
void AppHistoryOverResponseData::jsonToArray(const JsonTextArray&) {}
