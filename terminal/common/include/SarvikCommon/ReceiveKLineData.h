#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QDateTime>
#include <QString>

class JsonTextArray;
class JsonTextObject;

// One K-line bar. dateTime is rebuilt from the date and time texts after every read.
class SARVIKCOMMON_API ReceiveKLineData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString date_week;
    QString date;
    QString rise_and_fall_rate;
    QString time;
    float pre_close_px = 0.0f;
    float open_px = 0.0f;
    float high_px = 0.0f;
    float low_px = 0.0f;
    float close_px = 0.0f;
    double total_volume_trade = 0.0;
    double total_value_trade = 0.0;
    float rise_and_fall_value = 0.0f;
    QDateTime dateTime;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
