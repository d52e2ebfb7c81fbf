#include <SarvikCommon/SendNormalHeader.h>

#include "JsonField.h"

using namespace JsonField;

void SendNormalHeader::setUa(const UAModel& model)
{
    ua = model;
}

void SendNormalHeader::setUaTrade(const QString& trader)
{
    ua.trader = trader;
}

void SendNormalHeader::objectToJson(QJsonObject& json) const
{
    writeStr(json, "imei", imei);
    writeStr(json, "key_code", key_code);
    writeStr(json, "user_name", user_name);
    writeStr(json, "auth_code", auth_code);
    writeStr(json, "user_password", user_password);
    writeInt64(json, "system_time", system_time);
    writeInt(json, "user_type", user_type);
    writeInt(json, "version", version);
    writeStr(json, "area_code", area_code);
    writeObj(json, "ua", ua);
}

void SendNormalHeader::arrayToJson(QJsonArray&) const {}
void SendNormalHeader::jsonToObject(const QJsonObject&) {}
void SendNormalHeader::jsonToArray(const QJsonArray&) {}
