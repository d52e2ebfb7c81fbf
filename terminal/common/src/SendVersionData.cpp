#include <SarvikCommon/SendVersionData.h>

#include "JsonField.h"

using namespace JsonField;

void SendVersionData::objectToJson(QJsonObject& json) const
{
    writeInt(json, "os", os);
    writeStr(json, "version_code", version_code);
}

void SendVersionData::arrayToJson(QJsonArray&) const {}
void SendVersionData::jsonToObject(const QJsonObject&) {}
void SendVersionData::jsonToArray(const QJsonArray&) {}
