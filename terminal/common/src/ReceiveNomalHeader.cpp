#include <SarvikCommon/ReceiveNomalHeader.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveNomalHeader::objectToJson(QJsonObject&) const {}
void ReceiveNomalHeader::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveNomalHeader::readKeys(const Obj& json)
{
    readStr(json, "user_name", user_name);
    readStr(json, "imei", imei);
    readDbl(json, "system_time", system_time);
    readInt(json, "version", version);
    readInt(json, "user_type", user_type);
    readInt(json, "response_code", response_code);
    readStr(json, "error_message", error_message);
}

void ReceiveNomalHeader::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveNomalHeader::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveNomalHeader::jsonToArray(const QJsonArray&) {}
void ReceiveNomalHeader::jsonToArray(const JsonTextArray&) {}
