#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// One event of the event calendar.
class SARVIKCOMMON_API RTradeCalendarData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString event_date_str;
    QString remote_event_date;
    QString notce_type;
    QString contnt;
    QString ann_time;
};
