#include <SarvikCommon/SendVerfyCodeData.h>

#include "JsonField.h"

using namespace JsonField;

void SendVerfyCodeData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "area_id", area_id);
    writeStr(json, "area_country_code", area_country_code);
    writeStr(json, "mobile_phone_number", mobile_phone_number);
    writeInt(json, "type", type);
}

void SendVerfyCodeData::arrayToJson(QJsonArray&) const {}
void SendVerfyCodeData::jsonToObject(const QJsonObject&) {}
void SendVerfyCodeData::jsonToArray(const QJsonArray&) {}
