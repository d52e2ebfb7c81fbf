#include <SarvikCommon/ReceiveLoanStockInfo.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveLoanStockInfo::objectToJson(QJsonObject&) const {}
void ReceiveLoanStockInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveLoanStockInfo::readKeys(const Obj& json)
{
    readObj(json, "stock_info", stock_info);
    readObj(json, "margin_info", margin_info);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readDbl(json, "rise_and_fall_value", rise_and_fall_value);
    readDbl(json, "pre_close_px", pre_close_px);
    readDbl(json, "last_px", last_px);
}

void ReceiveLoanStockInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveLoanStockInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveLoanStockInfo::jsonToArray(const QJsonArray&) {}
void ReceiveLoanStockInfo::jsonToArray(const JsonTextArray&) {}
