#include <SarvikCommon/ReceivePositions_Positions.h>

#include "JsonField.h"

using namespace JsonField;

void ReceivePositions_Positions::objectToJson(QJsonObject&) const {}
void ReceivePositions_Positions::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceivePositions_Positions::readKeys(const Obj& json)
{
    readStr(json, "name", name);
    readStr(json, "code", code);
    readStr(json, "exchange", exchange);
    readDbl(json, "last_price", last_price);
    readDbl(json, "cost_price", cost_price);
    readWint(json, "stkavl", stkavl);
    readWint(json, "stkbuy", stkbuy);
    readWint(json, "stksale", stksale);
    readDbl(json, "tasset", tasset);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readDbl(json, "rise_and_fall_value", rise_and_fall_value);
    readStr(json, "positions_rate", positions_rate);
    readWint(json, "stkqty", stkqty);
    readDbl(json, "daily_value", daily_value);
    readStr(json, "daily_rate", daily_rate);
    readStr(json, "progress_status", progress_status);
    readStr(json, "is_warning", is_warning);
    readStr(json, "currency", currency);
    readDbl(json, "pre_close_px", pre_close_px);
    readObj(json, "stock_info", stock_info);
}

void ReceivePositions_Positions::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceivePositions_Positions::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceivePositions_Positions::jsonToArray(const QJsonArray&) {}
void ReceivePositions_Positions::jsonToArray(const JsonTextArray&) {}
