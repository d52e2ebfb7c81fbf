#include <SarvikCommon/ReceiveTerminalHeader.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTerminalHeader::objectToJson(QJsonObject&) const {}
void ReceiveTerminalHeader::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveTerminalHeader::readKeys(const Obj& json)
{
    readInt(json, "version", version);
    readStr(json, "imei", imei);
    readStr(json, "key_code", key_code);
    readInt(json, "user_type", user_type);
    readDbl(json, "system_time", system_time);
    readInt(json, "response_code", response_code);
}

void ReceiveTerminalHeader::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveTerminalHeader::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveTerminalHeader::jsonToArray(const QJsonArray&) {}
void ReceiveTerminalHeader::jsonToArray(const JsonTextArray&) {}
