#include <SarvikCommon/SendCrashData.h>

#include "JsonField.h"

using namespace JsonField;

void SendCrashData::objectToJson(QJsonObject& json) const
{
    writeInt(json, "report_time", report_time);
    writeStr(json, "content", content);
}

void SendCrashData::arrayToJson(QJsonArray&) const {}
void SendCrashData::jsonToObject(const QJsonObject&) {}
void SendCrashData::jsonToArray(const QJsonArray&) {}
