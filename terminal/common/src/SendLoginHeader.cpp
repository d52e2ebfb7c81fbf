#include <SarvikCommon/SendLoginHeader.h>

#include "JsonField.h"

using namespace JsonField;

void SendLoginHeader::setUa(const UAModel& model)
{
    ua = model;
}

void SendLoginHeader::objectToJson(QJsonObject& json) const
{
    writeStr(json, "imei", imei);
    writeStr(json, "key_code", key_code);
    writeStr(json, "user_name", user_name);
    writeStr(json, "auth_code", auth_code);
    writeStr(json, "area_code", area_code);
    writeInt64(json, "system_time", system_time);
    writeInt(json, "user_type", user_type);
    writeInt(json, "version", version);
    writeObj(json, "ua", ua);
}

void SendLoginHeader::arrayToJson(QJsonArray&) const {}
void SendLoginHeader::jsonToObject(const QJsonObject&) {}
void SendLoginHeader::jsonToArray(const QJsonArray&) {}
