#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/OptionStockInfo.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

class JsonTextArray;
class JsonTextObject;

// One row of the watch list. Volumes and quantities are 64-bit.
class SARVIKCOMMON_API ReceiveOptionStockData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    OptionStockInfo stock_info;
    double pre_close_px = 0.0;
    QString rise_and_fall_rate;
    double rise_and_fall_value = 0.0;
    double last_px = 0.0;
    qint64 total_volume_trade = 0;
    double total_value_trade = 0.0;
    double open_px = 0.0;
    double high_px = 0.0;
    double low_px = 0.0;
    double handic_buy_price = 0.0;
    qint64 handic_buy_qty = 0;
    double handic_sell_price = 0.0;
    qint64 handic_sell_qty = 0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
