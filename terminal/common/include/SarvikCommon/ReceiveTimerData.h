#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// One time-share point. A missing volume or value reads as 0.
class SARVIKCOMMON_API ReceiveTimerData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString data_time_stamp;
    QString curr_time;
    float avg_pirce = 0.0f;
    float avg_px_for_chart = 0.0f;
    double total_volume_trade = 0.0;
    double total_value_trade = 0.0;
    float last_px = 0.0f;
    double last_volume_trade = 0.0;
    double last_value_trade = 0.0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
