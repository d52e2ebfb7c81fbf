#include <SarvikCommon/RelateInfo.h>

#include "JsonField.h"

using namespace JsonField;

void RelateInfo::objectToJson(QJsonObject&) const {}
void RelateInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void RelateInfo::readKeys(const Obj& json)
{
    readObj(json, "stock_info", stock_info);
    readDbl(json, "last_px", last_px);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readDbl(json, "rise_and_fall_value", rise_and_fall_value);
}

void RelateInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void RelateInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void RelateInfo::jsonToArray(const QJsonArray&) {}
void RelateInfo::jsonToArray(const JsonTextArray&) {}
