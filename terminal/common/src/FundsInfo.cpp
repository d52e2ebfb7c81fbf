#include <SarvikCommon/FundsInfo.h>

#include "JsonField.h"

using namespace JsonField;

void FundsInfo::objectToJson(QJsonObject&) const {}
void FundsInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void FundsInfo::readKeys(const Obj& json)
{
    readStr(json, "phone_number", phone_number);
    readStr(json, "type", type);
}

void FundsInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void FundsInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void FundsInfo::jsonToArray(const QJsonArray&) {}
void FundsInfo::jsonToArray(const JsonTextArray&) {}
