#include <SarvikCommon/OptionMarket.h>

#include "JsonField.h"

using namespace JsonField;

void OptionMarket::objectToJson(QJsonObject&) const {}
void OptionMarket::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void OptionMarket::readKeys(const Obj& json)
{
    readDbl(json, "last_px", last_px);
    readDbl(json, "rise_and_fall_value", rise_and_fall_value);
    readWint(json, "total_volume_trade", total_volume_trade);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readStr(json, "lclose", lclose);
    readStr(json, "premium", premium);
    readStr(json, "implied_volatility", implied_volatility);
    readStr(json, "delta", delta);
    readStr(json, "gamma", gamma);
    readStr(json, "theta", theta);
    readStr(json, "maturity_date", maturity_date);
    readObj(json, "us_opt_symbol_info", us_opt_symbol_info);
}

void OptionMarket::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void OptionMarket::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void OptionMarket::jsonToArray(const QJsonArray&) {}
void OptionMarket::jsonToArray(const JsonTextArray&) {}
