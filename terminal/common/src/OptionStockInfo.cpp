#include <SarvikCommon/OptionStockInfo.h>

#include "JsonField.h"

using namespace JsonField;

void OptionStockInfo::objectToJson(QJsonObject&) const {}
void OptionStockInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void OptionStockInfo::readKeys(const Obj& json)
{
    readInt(json, "stock_id", stock_id);
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
    readStr(json, "name", name);
    readStr(json, "short_name", short_name);
    readStr(json, "is_suspend", is_suspend);
    readStr(json, "is_st", is_st);
    readStr(json, "stock_type", stock_type);
    readStr(json, "time_info", time_info);
    readInt(json, "time_status", time_status);
    readIbool(json, "is_option", is_option);
    readIbool(json, "us_option_is_effective", us_option_is_effective);
}

void OptionStockInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void OptionStockInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void OptionStockInfo::jsonToArray(const QJsonArray&) {}
void OptionStockInfo::jsonToArray(const JsonTextArray&) {}
