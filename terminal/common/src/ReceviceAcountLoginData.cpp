#include <SarvikCommon/ReceviceAcountLoginData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceviceAcountLoginData::objectToJson(QJsonObject&) const {}
void ReceviceAcountLoginData::arrayToJson(QJsonArray&) const {}

void ReceviceAcountLoginData::jsonToObject(const QJsonObject& json)
{
    readStr(json, "type", type);
    readStr(json, "account", account);
}

void ReceviceAcountLoginData::jsonToArray(const QJsonArray&) {}
