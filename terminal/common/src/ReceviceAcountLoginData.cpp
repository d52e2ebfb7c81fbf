#include <SarvikCommon/ReceviceAcountLoginData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceviceAcountLoginData::objectToJson(QJsonObject&) const {}
void ReceviceAcountLoginData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceviceAcountLoginData::readKeys(const Obj& json)
{
    readStr(json, "type", type);
    readStr(json, "account", account);
}

void ReceviceAcountLoginData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceviceAcountLoginData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceviceAcountLoginData::jsonToArray(const QJsonArray&) {}
void ReceviceAcountLoginData::jsonToArray(const JsonTextArray&) {}
