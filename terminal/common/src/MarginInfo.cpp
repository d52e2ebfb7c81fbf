#include <SarvikCommon/MarginInfo.h>

#include "JsonField.h"

using namespace JsonField;

void MarginInfo::objectToJson(QJsonObject&) const {}
void MarginInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void MarginInfo::readKeys(const Obj& json)
{
    readStr(json, "lombard_rate", lombard_rate);
    readSdbl(json, "impawn_rate", impawn_rate);
    readStr(json, "min_locate_fee", min_locate_fee);
    readStr(json, "locate_fee", locate_fee);
}

void MarginInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void MarginInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void MarginInfo::jsonToArray(const QJsonArray&) {}
void MarginInfo::jsonToArray(const JsonTextArray&) {}
