#include <SarvikCommon/ReqCheckVerfyCodeData.h>

#include "JsonField.h"

using namespace JsonField;

void ReqCheckVerfyCodeData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "mobile_phone_number", mobile_phone_number);
    writeStr(json, "phone_verify_code", phone_verify_code);
    writeInt(json, "type", type);
}

void ReqCheckVerfyCodeData::arrayToJson(QJsonArray&) const {}
void ReqCheckVerfyCodeData::jsonToObject(const QJsonObject&) {}
void ReqCheckVerfyCodeData::jsonToArray(const QJsonArray&) {}
