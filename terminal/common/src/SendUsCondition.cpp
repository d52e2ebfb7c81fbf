#include <SarvikCommon/SendUsCondition.h>

#include "JsonField.h"

using namespace JsonField;

void SendUsCondition::objectToJson(QJsonObject& json) const
{
    writeInt(json, "is_condition", 1);
}

void SendUsCondition::arrayToJson(QJsonArray&) const {}
void SendUsCondition::jsonToObject(const QJsonObject&) {}
void SendUsCondition::jsonToArray(const QJsonArray&) {}
