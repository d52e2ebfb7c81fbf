#include <SarvikCommon/AppHistoryOverStockInfo.h>

#include "JsonField.h"

using namespace JsonField;

void AppHistoryOverStockInfo::objectToJson(QJsonObject&) const {}
void AppHistoryOverStockInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void AppHistoryOverStockInfo::readKeys(const Obj& json)
{
    readInt(json, "stock_id", stock_id);
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
    readStr(json, "name", name);
    readStr(json, "is_suspend", is_suspend);
    readStr(json, "type", type);
    readStr(json, "is_warning", is_warning);
    readNonZeroInt(json, "last_time", last_time);
    readNonZeroInt(json, "is_new_stock", is_new_stock);
    readNonZeroDouble(json, "issue_price", issue_price);
}

void AppHistoryOverStockInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void AppHistoryOverStockInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void AppHistoryOverStockInfo::jsonToArray(const QJsonArray&) {}
void AppHistoryOverStockInfo::jsonToArray(const JsonTextArray&) {}
