#include <SarvikCommon/ReceiveOptionStockData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveOptionStockData::objectToJson(QJsonObject&) const {}
void ReceiveOptionStockData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveOptionStockData::readKeys(const Obj& json)
{
    readObj(json, "stock_info", stock_info);
    readDbl(json, "pre_close_px", pre_close_px);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readDbl(json, "rise_and_fall_value", rise_and_fall_value);
    readDbl(json, "last_px", last_px);
    readInt64(json, "total_volume_trade", total_volume_trade);
    readDbl(json, "total_value_trade", total_value_trade);
    readDbl(json, "open_px", open_px);
    readDbl(json, "high_px", high_px);
    readDbl(json, "low_px", low_px);
    readDbl(json, "handic_buy_price", handic_buy_price);
    readWint(json, "handic_buy_qty", handic_buy_qty);
    readDbl(json, "handic_sell_price", handic_sell_price);
    readWint(json, "handic_sell_qty", handic_sell_qty);
}

void ReceiveOptionStockData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveOptionStockData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveOptionStockData::jsonToArray(const QJsonArray&) {}
void ReceiveOptionStockData::jsonToArray(const JsonTextArray&) {}
