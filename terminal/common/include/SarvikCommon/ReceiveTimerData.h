#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// One time-share point. A missing volume or value reads as 0.
class SARVIKCOMMON_API ReceiveTimerData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString data_time_stamp;
    QString curr_time;
    double avg_pirce = 0.0;
    double avg_px_for_chart = 0.0;
    double total_volume_trade = 0.0;
    double total_value_trade = 0.0;
    double last_px = 0.0;
    double last_volume_trade = 0.0;
    double last_value_trade = 0.0;
};
