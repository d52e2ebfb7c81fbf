#include <SarvikCommon/RecSeStockProfile.h>

#include "JsonField.h"

using namespace JsonField;

void RecSeStockProfile::objectToJson(QJsonObject&) const {}
void RecSeStockProfile::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void RecSeStockProfile::readKeys(const Obj& json)
{
    readDbl(json, "open_px", profile.open_px);
    readDbl(json, "high_px", profile.high_px);
    readDbl(json, "low_px", profile.low_px);
    readDbl(json, "last_px", profile.last_px);
    readDbl(json, "close_px", profile.close_px);
    readDbl(json, "pre_close_px", profile.pre_close_px);
    readDbl(json, "limit_up_price", profile.limit_up_price);
    readDbl(json, "limit_down_price", profile.limit_down_price);
    readDbl(json, "total_value_trade", profile.total_value_trade);
    readDbl(json, "strike", profile.strike);
    readStr(json, "p_str_price", profile.p_str_price);
    readDbl(json, "volume_ratio", profile.volume_ratio);
    readDbl(json, "tasset", profile.tasset);
    readDbl(json, "tshares", profile.tshares);
    readDbl(json, "masset", profile.masset);
    readDbl(json, "mshares", profile.mshares);
    readDbl(json, "total_net_asset", profile.total_net_asset);
    readDbl(json, "pe", profile.pe);
    readDbl(json, "pb_ratio", profile.pb_ratio);
    readDbl(json, "eps", profile.eps);
    readStr(json, "cash_dividend_ps_ratio", profile.cash_dividend_ps_ratio);
    readDbl(json, "cash_dividend_ps", profile.cash_dividend_ps);
    readDbl(json, "year_high_px", profile.year_high_px);
    readDbl(json, "year_low_px", profile.year_low_px);
    readWint(json, "total_volume_trade", profile.total_volume_trade);
    readWint(json, "sell_vol", profile.sell_vol);
    readWint(json, "buy_vol", profile.buy_vol);
    readWint(json, "bs_value", profile.bs_value);
    readInt(json, "decline", profile.decline);
    readInt(json, "advance", profile.advance);
    readInt(json, "equal", profile.equal);
    readInt(json, "limit_up_amt", profile.limit_up_amt);
    readInt(json, "limit_down_amt", profile.limit_down_amt);
    readInt(json, "trading_unit", profile.trading_unit);
    readInt(json, "open_interest", profile.open_interest);
    readStr(json, "bs_ratio", profile.bs_ratio);
    readStr(json, "swing_rate", profile.swing_rate);
    readStr(json, "turnover_rate", profile.turnover_rate);
    readStr(json, "leverage_ratio", profile.leverage_ratio);
    readStr(json, "effective_gearing", profile.effective_gearing);
    readStr(json, "conversion_ratio", profile.conversion_ratio);
    readStr(json, "premium", profile.premium);
    readStr(json, "break_even_price", profile.break_even_price);
    readStr(json, "implied_volatility", profile.implied_volatility);
    readStr(json, "perc_of_still_out", profile.perc_of_still_out);
    readStr(json, "last_trade_day", profile.last_trade_day);
    readStr(json, "maturity_date", profile.maturity_date);
    readStr(json, "delta", profile.delta);
    readStr(json, "gamma", profile.gamma);
    readStr(json, "theta", profile.theta);
}

void RecSeStockProfile::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void RecSeStockProfile::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void RecSeStockProfile::jsonToArray(const QJsonArray&) {}
void RecSeStockProfile::jsonToArray(const JsonTextArray&) {}
