#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/TurbineStockInfo.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

class JsonTextArray;
class JsonTextObject;

// One warrant with its quote figures and terms. The volume is 64-bit.
class SARVIKCOMMON_API TurbineData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    TurbineStockInfo stock_info;
    bool is_delay = false;
    double last_px = 0.0;
    double rise_and_fall_value = 0.0;
    qint64 total_volume_trade = 0;
    int warrant_character = 0;
    int min_trade_size = 0;
    QString issuer;
    QString rise_and_fall_rate;
    QString maturity_date;
    QString perc_of_still_out;
    QString premium;
    QString p_str_price;
    QString implied_volatility;
    QString conversion_ratio;
    QString effective_gearing;
    QString leverage_ratio;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
