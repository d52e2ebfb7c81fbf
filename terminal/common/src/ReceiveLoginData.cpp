#include <SarvikCommon/ReceiveLoginData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveLoginData::objectToJson(QJsonObject&) const {}
void ReceiveLoginData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveLoginData::readKeys(const Obj& json)
{
    readObj(json, "user_info", user_info);
    readObj(json, "funds_info", funds_info);
}

void ReceiveLoginData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveLoginData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveLoginData::jsonToArray(const QJsonArray&) {}
void ReceiveLoginData::jsonToArray(const JsonTextArray&) {}
