#include <SarvikCommon/TurbineData.h>

#include "JsonField.h"

using namespace JsonField;

void TurbineData::objectToJson(QJsonObject&) const {}
void TurbineData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void TurbineData::readKeys(const Obj& json)
{
    readObj(json, "stock_info", stock_info);
    readBool(json, "is_delay", is_delay);
    readDbl(json, "last_px", last_px);
    readDbl(json, "rise_and_fall_value", rise_and_fall_value);
    readWint(json, "total_volume_trade", total_volume_trade);
    readInt(json, "warrant_character", warrant_character);
    readInt(json, "min_trade_size", min_trade_size);
    readStr(json, "issuer", issuer);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readStr(json, "maturity_date", maturity_date);
    readStr(json, "perc_of_still_out", perc_of_still_out);
    readStr(json, "premium", premium);
    readStr(json, "p_str_price", p_str_price);
    readStr(json, "implied_volatility", implied_volatility);
    readStr(json, "conversion_ratio", conversion_ratio);
    readStr(json, "effective_gearing", effective_gearing);
    readStr(json, "leverage_ratio", leverage_ratio);
}

void TurbineData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void TurbineData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void TurbineData::jsonToArray(const QJsonArray&) {}
void TurbineData::jsonToArray(const JsonTextArray&) {}
