#include <SarvikCommon/SendModifyPasswdData.h>

#include "JsonField.h"

using namespace JsonField;

void SendModifyPasswdData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "mobile_phone_number", mobile_phone_number);
    writeStr(json, "user_password", user_password);
    writeInt(json, "user_type", user_type);
    writeStr(json, "area_country_code", area_country_code);
}

void SendModifyPasswdData::arrayToJson(QJsonArray&) const {}
void SendModifyPasswdData::jsonToObject(const QJsonObject&) {}
void SendModifyPasswdData::jsonToArray(const QJsonArray&) {}
