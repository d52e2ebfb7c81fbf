#include <SarvikCommon/SendTerminalData.h>

#include "JsonField.h"

using namespace JsonField;

void SendTerminalData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "vender", vender);
    writeStr(json, "model", model);
    writeInt(json, "os", os);
    writeStr(json, "os_version", os_version);
    writeStr(json, "imei", imei);
    writeStr(json, "imsi", imsi);
    writeInt(json, "screen_density", screen_density);
    writeInt(json, "screen_width", screen_width);
    writeInt(json, "screen_height", screen_height);
}

void SendTerminalData::arrayToJson(QJsonArray&) const {}
void SendTerminalData::jsonToObject(const QJsonObject&) {}
void SendTerminalData::jsonToArray(const QJsonArray&) {}
