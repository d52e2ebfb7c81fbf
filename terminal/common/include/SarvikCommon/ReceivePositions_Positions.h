#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/Stock_Info.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

class JsonTextArray;
class JsonTextObject;

// One position. Share quantities are 64-bit.
class SARVIKCOMMON_API ReceivePositions_Positions final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString name;
    QString code;
    QString exchange;
    double last_price = 0.0;
    double cost_price = 0.0;
    qint64 stkavl = 0;
    qint64 stkbuy = 0;
    qint64 stksale = 0;
    double tasset = 0.0;
    QString rise_and_fall_rate;
    double rise_and_fall_value = 0.0;
    QString positions_rate;
    qint64 stkqty = 0;
    double daily_value = 0.0;
    QString daily_rate;
    QString progress_status;
    QString is_warning;
    QString currency;
    double pre_close_px = 0.0;
    Stock_Info stock_info;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
