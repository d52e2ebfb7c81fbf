#include <SarvikCommon/ReceiveVersionData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveVersionData::objectToJson(QJsonObject&) const {}
void ReceiveVersionData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveVersionData::readKeys(const Obj& json)
{
    readInt(json, "platform", platform);
    readInt(json, "upgrade_cycle", upgrade_cycle);
    readInt(json, "force_updateversion", force_updateversion);
    readInt(json, "is_update", is_update);
    readInt(json, "force_update_symbol", force_update_symbol);
    readInt(json, "internal_version", internal_version);
    readStr(json, "verion_name", verion_name);
    readStr(json, "download_url", download_url);
    readStr(json, "apk_md5", apk_md5);
    readStr(json, "upgrade_documents", upgrade_documents);
}

void ReceiveVersionData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveVersionData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveVersionData::jsonToArray(const QJsonArray&) {}
void ReceiveVersionData::jsonToArray(const JsonTextArray&) {}
