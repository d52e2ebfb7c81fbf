#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/FinanceInfo.h>
#include <SarvikCommon/MarginInfo.h>
#include <SarvikCommon/RelateInfo.h>
#include <SarvikCommon/StockInfo.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Response body of the basic information. "last_px" fills last_px and last_px2.
class SARVIKCOMMON_API ReceiveStockBasicInfo final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    FinanceInfo finance_info;
    StockInfo stock_info;
    RelateInfo related_stock;
    MarginInfo margin_info;
    QString lombard_rate;
    QString rise_and_fall_rate;
    double last_px = 0.0;
    double rise_and_fall_value = 0.0;
    double pre_close_px = 0.0;
    double close_px = 0.0;
    double last_px2 = 0.0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
