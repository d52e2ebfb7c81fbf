#include <SarvikCommon/SendRegistData.h>

#include "JsonField.h"

using namespace JsonField;

void SendRegistData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "mobile_phone_number", mobile_phone_number);
    writeInt(json, "user_type", user_type);
    writeStr(json, "phone_verify_code", phone_verify_code);
    writeStr(json, "user_password", user_password);
    writeStr(json, "area_country_code", area_country_code);
    writeStr(json, "install_type", install_type);
}

void SendRegistData::arrayToJson(QJsonArray&) const {}
void SendRegistData::jsonToObject(const QJsonObject&) {}
void SendRegistData::jsonToArray(const QJsonArray&) {}
