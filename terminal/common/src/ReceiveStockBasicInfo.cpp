#include <SarvikCommon/ReceiveStockBasicInfo.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveStockBasicInfo::objectToJson(QJsonObject&) const {}
void ReceiveStockBasicInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveStockBasicInfo::readKeys(const Obj& json)
{
    readObj(json, "finance_info", finance_info);
    readObj(json, "stock_info", stock_info);
    readObj(json, "related_stock", related_stock);
    readObj(json, "margin_info", margin_info);
    readStr(json, "lombard_rate", lombard_rate);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readDbl(json, "last_px", last_px);
    readDbl(json, "rise_and_fall_value", rise_and_fall_value);
    readDbl(json, "pre_close_px", pre_close_px);
    readDbl(json, "close_px", close_px);
    readDbl(json, "last_px", last_px2);
}

void ReceiveStockBasicInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveStockBasicInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveStockBasicInfo::jsonToArray(const QJsonArray&) {}
void ReceiveStockBasicInfo::jsonToArray(const JsonTextArray&) {}
