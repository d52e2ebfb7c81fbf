#include <SarvikCommon/ReceiveUserMoneyInfo_Assets.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveUserMoneyInfo_Assets::objectToJson(QJsonObject&) const {}
void ReceiveUserMoneyInfo_Assets::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveUserMoneyInfo_Assets::readKeys(const Obj& json)
{
    readDbl(json, "total_assets", total_assets);
    readDbl(json, "net_assets", net_assets);
    readDbl(json, "net_cash", net_cash);
    readDbl(json, "usable", usable);
    readDbl(json, "use_buy_power", use_buy_power);
    readDbl(json, "withdraw", withdraw);
    readDbl(json, "stock_assets", stock_assets);
    readStr(json, "stock_rate", stock_rate);
    readStr(json, "usable_rate", usable_rate);
    readDbl(json, "daily_value", daily_value);
    readStr(json, "daily_value_str", daily_value_str);
    readStr(json, "daily_rate", daily_rate);
    readStr(json, "daily_stock_rate", daily_stock_rate);
    readStr(json, "progress_status", progress_status);
    readDbl(json, "debt_assets", debt_assets);
    readDbl(json, "pure_assets", pure_assets);
    readDbl(json, "financing_assets", financing_assets);
    readDbl(json, "security_assets", security_assets);
    readStr(json, "debt_rate", debt_rate);
    readStr(json, "pure_rate", pure_rate);
    readStr(json, "margin_percent", margin_percent);
    readDbl(json, "margin_value", margin_value);
    readDbl(json, "margin_limit", margin_limit);
    readStr(json, "financing_assets_rate", financing_assets_rate);
    readStr(json, "security_assets_rate", security_assets_rate);
    readDbl(json, "transfer", transfer);
    readDbl(json, "repayment", repayment);
    readDbl(json, "frozen", frozen);
    readDbl(json, "ipo_frozen", ipo_frozen);
    readStr(json, "frozen_rate", frozen_rate);
    readDbl(json, "ex_rate", ex_rate);
    readStr(json, "ex_rate_string", ex_rate_string);
    readStr(json, "currency", currency);
    readStr(json, "currency_stock_rate", currency_stock_rate);
    readStr(json, "total_float_value", total_float_value);
    readDbl(json, "advisable_funds", advisable_funds);
}

void ReceiveUserMoneyInfo_Assets::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveUserMoneyInfo_Assets::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveUserMoneyInfo_Assets::jsonToArray(const QJsonArray&) {}
void ReceiveUserMoneyInfo_Assets::jsonToArray(const JsonTextArray&) {}
