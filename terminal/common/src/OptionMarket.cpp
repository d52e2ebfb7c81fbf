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
    // The rows of an option chain: one walk over the members.
    const bool walked = readMembers(json, [this](const MemberKey& k, const JsonTextValue& v) {
        switch (k.length) {
        case 5:
            if (k.is("delta")) readStr(v, delta);
            else if (k.is("gamma")) readStr(v, gamma);
            else if (k.is("theta")) readStr(v, theta);
            break;
        case 6:
            if (k.is("lclose")) readStr(v, lclose);
            break;
        case 7:
            if (k.is("last_px")) readDbl(v, last_px);
            else if (k.is("premium")) readStr(v, premium);
            break;
        case 13:
            if (k.is("maturity_date")) readStr(v, maturity_date);
            break;
        case 18:
            if (k.is("total_volume_trade")) readWint(v, total_volume_trade);
            else if (k.is("rise_and_fall_rate")) readStr(v, rise_and_fall_rate);
            else if (k.is("implied_volatility")) readStr(v, implied_volatility);
            else if (k.is("us_opt_symbol_info")) readObj(v, us_opt_symbol_info);
            break;
        case 19:
            if (k.is("rise_and_fall_value")) readDbl(v, rise_and_fall_value);
            break;
        default:
            break;
        }
    });
    if (!walked)
        readKeys(json);
}

void OptionMarket::jsonToArray(const QJsonArray&) {}
void OptionMarket::jsonToArray(const JsonTextArray&) {}
