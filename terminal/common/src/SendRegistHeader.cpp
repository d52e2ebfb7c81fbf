#include <SarvikCommon/SendRegistHeader.h>

#include "JsonField.h"

using namespace JsonField;

void SendRegistHeader::setUa(const UAModel& model)
{
    ua = model;
}

void SendRegistHeader::objectToJson(QJsonObject& json) const
{
    writeStr(json, "imei", imei);
    writeStr(json, "key_code", key_code);
    writeStr(json, "user_name", user_name);
    writeStr(json, "area_code", area_code);
    writeInt64(json, "system_time", system_time);
    writeInt(json, "user_type", user_type);
    writeInt(json, "version", version);
    writeObj(json, "ua", ua);
}

void SendRegistHeader::arrayToJson(QJsonArray&) const {}
void SendRegistHeader::jsonToObject(const QJsonObject&) {}
void SendRegistHeader::jsonToArray(const QJsonArray&) {}
