#include <SarvikCommon/RelateInfo.h>

#include "JsonField.h"

using namespace JsonField;

void RelateInfo::objectToJson(QJsonObject&) const {}
void RelateInfo::arrayToJson(QJsonArray&) const {}

void RelateInfo::jsonToObject(const QJsonObject& json)
{
    readObj(json, "stock_info", stock_info);
    readDbl(json, "last_px", last_px);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readDbl(json, "rise_and_fall_value", rise_and_fall_value);
}

void RelateInfo::jsonToArray(const QJsonArray&) {}
