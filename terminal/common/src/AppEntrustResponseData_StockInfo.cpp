#include <SarvikCommon/AppEntrustResponseData_StockInfo.h>

#include "JsonField.h"

using namespace JsonField;

void AppEntrustResponseData_StockInfo::objectToJson(QJsonObject&) const {}
void AppEntrustResponseData_StockInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void AppEntrustResponseData_StockInfo::readKeys(const Obj& json)
{
    readInt(json, "stock_id", stock_id);
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
    readStr(json, "name", name);
    readStr(json, "is_suspend", is_suspend);
    readStr(json, "type", type);
    readStr(json, "is_warning", is_warning);
    readNonZeroInt(json, "financ", financ);
    readNonZeroInt(json, "last_time", last_time);
    readNonZeroInt(json, "is_new_stock", is_new_stock);
    readNonZeroDouble(json, "issue_price", issue_price);
}

void AppEntrustResponseData_StockInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void AppEntrustResponseData_StockInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void AppEntrustResponseData_StockInfo::jsonToArray(const QJsonArray&) {}
void AppEntrustResponseData_StockInfo::jsonToArray(const JsonTextArray&) {}
