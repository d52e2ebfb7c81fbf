#include <SarvikCommon/ReceiveConditionData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveConditionData::objectToJson(QJsonObject&) const {}
void ReceiveConditionData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveConditionData::readKeys(const Obj& json)
{
    readList(json, "trade_types", trade_types);
}

void ReceiveConditionData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveConditionData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveConditionData::jsonToArray(const QJsonArray&) {}
void ReceiveConditionData::jsonToArray(const JsonTextArray&) {}
