#include <SarvikCommon/ReceiveACountVerfyData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveACountVerfyData::objectToJson(QJsonObject&) const {}
void ReceiveACountVerfyData::arrayToJson(QJsonArray&) const {}

void ReceiveACountVerfyData::jsonToObject(const QJsonObject& json)
{
    readStr(json, "msg", msg);
}

void ReceiveACountVerfyData::jsonToArray(const QJsonArray&) {}
