#include <SarvikCommon/ReceiveConditionData_data.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveConditionData_data::objectToJson(QJsonObject&) const {}
void ReceiveConditionData_data::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveConditionData_data::readKeys(const Obj& json)
{
    readStr(json, "key", key);
    readStr(json, "value", value);
    readStr(json, "description", description);
    readStr(json, "condition_key", condition_key);
    readSdbl(json, "condition_trigger_ratio", condition_trigger_ratio);
    readSdbl(json, "depute_trigger_ratio", depute_trigger_ratio);
}

void ReceiveConditionData_data::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveConditionData_data::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveConditionData_data::jsonToArray(const QJsonArray&) {}
void ReceiveConditionData_data::jsonToArray(const JsonTextArray&) {}
