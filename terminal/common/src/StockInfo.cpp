#include <SarvikCommon/StockInfo.h>

#include "JsonField.h"

using namespace JsonField;

void StockInfo::objectToJson(QJsonObject&) const {}
void StockInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void StockInfo::readKeys(const Obj& json)
{
    readInt(json, "time_status", time_status);
    readInt(json, "is_support_option", is_support_option);
    readInt(json, "is_option", is_option);
    readInt(json, "margin", margin);
    readStr(json, "sub_type", sub_type);
    readStr(json, "warrant_count", warrant_count);
    readStr(json, "cbbc_count", cbbc_count);
    readStr(json, "tick_type", tick_type);
}

void StockInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void StockInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void StockInfo::jsonToArray(const QJsonArray&) {}
void StockInfo::jsonToArray(const JsonTextArray&) {}
