#include <SarvikCommon/SendBindInfo.h>

#include "JsonField.h"

using namespace JsonField;

void SendBindInfo::objectToJson(QJsonObject& json) const
{
    writeObj(json, "login", login);
    writeStr(json, "phone_number", phone_number);
    writeStr(json, "verify_code", verify_code);
    writeStr(json, "type", type);
}

void SendBindInfo::arrayToJson(QJsonArray&) const {}
void SendBindInfo::jsonToObject(const QJsonObject&) {}
void SendBindInfo::jsonToArray(const QJsonArray&) {}
