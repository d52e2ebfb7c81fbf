#include <SarvikCommon/ReceiveACountVerfyData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveACountVerfyData::objectToJson(QJsonObject&) const {}
void ReceiveACountVerfyData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveACountVerfyData::readKeys(const Obj& json)
{
    readStr(json, "msg", msg);
}

void ReceiveACountVerfyData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveACountVerfyData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveACountVerfyData::jsonToArray(const QJsonArray&) {}
void ReceiveACountVerfyData::jsonToArray(const JsonTextArray&) {}
