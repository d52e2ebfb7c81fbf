#include <SarvikCommon/ReceiveConditionData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveConditionData::objectToJson(QJsonObject&) const {}
void ReceiveConditionData::arrayToJson(QJsonArray&) const {}

void ReceiveConditionData::jsonToObject(const QJsonObject& json)
{
    readList(json, "trade_types", trade_types);
}

void ReceiveConditionData::jsonToArray(const QJsonArray&) {}
