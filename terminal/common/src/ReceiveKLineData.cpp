#include <SarvikCommon/ReceiveKLineData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveKLineData::objectToJson(QJsonObject&) const {}
void ReceiveKLineData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveKLineData::readKeys(const Obj& json)
{
    readStr(json, "date_week", date_week);
    readStr(json, "date", date);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readStr(json, "time", time);
    readFlt(json, "pre_close_px", pre_close_px);
    readFlt(json, "open_px", open_px);
    readFlt(json, "high_px", high_px);
    readFlt(json, "low_px", low_px);
    readFlt(json, "close_px", close_px);
    readDbl(json, "total_volume_trade", total_volume_trade);
    readDbl(json, "total_value_trade", total_value_trade);
    readFlt(json, "rise_and_fall_value", rise_and_fall_value);
    if (!time.isEmpty())
        dateTime = QDateTime::fromString(date + QLatin1Char(' ') + time, QStringLiteral("yyyy/MM/dd HH:mm"));
    else
        dateTime = QDateTime::fromString(date, QStringLiteral("yyyy/MM/dd"));
}

void ReceiveKLineData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveKLineData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveKLineData::jsonToArray(const QJsonArray&) {}
void ReceiveKLineData::jsonToArray(const JsonTextArray&) {}
