#include <SarvikCommon/ReceiveLoginData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveLoginData::objectToJson(QJsonObject&) const {}
void ReceiveLoginData::arrayToJson(QJsonArray&) const {}

void ReceiveLoginData::jsonToObject(const QJsonObject& json)
{
    readObj(json, "user_info", user_info);
    readObj(json, "funds_info", funds_info);
}

void ReceiveLoginData::jsonToArray(const QJsonArray&) {}
