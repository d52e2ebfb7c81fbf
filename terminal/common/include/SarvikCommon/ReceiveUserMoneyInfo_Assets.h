#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// The account's assets in one currency.
class SARVIKCOMMON_API ReceiveUserMoneyInfo_Assets final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    double total_assets = 0.0;
    double net_assets = 0.0;
    double net_cash = 0.0;
    double usable = 0.0;
    double use_buy_power = 0.0;
    double withdraw = 0.0;
    double stock_assets = 0.0;
    QString stock_rate;
    QString usable_rate;
    double daily_value = 0.0;
    QString daily_value_str;
    QString daily_rate;
    QString daily_stock_rate;
    QString progress_status;
    double debt_assets = 0.0;
    double pure_assets = 0.0;
    double financing_assets = 0.0;
    double security_assets = 0.0;
    QString debt_rate;
    QString pure_rate;
    QString margin_percent;
    double margin_value = 0.0;
    double margin_limit = 0.0;
    QString financing_assets_rate;
    QString security_assets_rate;
    double transfer = 0.0;
    double repayment = 0.0;
    double frozen = 0.0;
    double ipo_frozen = 0.0;
    QString frozen_rate;
    double ex_rate = 0.0;
    QString ex_rate_string;
    QString currency;
    QString currency_stock_rate;
    QString total_float_value;
    double advisable_funds = 0.0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
