#include <SarvikCommon/ReceiveTimerData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTimerData::objectToJson(QJsonObject&) const {}
void ReceiveTimerData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveTimerData::readKeys(const Obj& json)
{
    readStr(json, "data_time_stamp", data_time_stamp);
    readStr(json, "curr_time", curr_time);
    readFlt(json, "avg_pirce", avg_pirce);
    readFlt(json, "avg_px_for_chart", avg_px_for_chart);
    readDbl0(json, "total_volume_trade", total_volume_trade);
    readDbl0(json, "total_value_trade", total_value_trade);
    readFlt(json, "last_px", last_px);
    readDbl0(json, "last_volume_trade", last_volume_trade);
    readDbl0(json, "last_value_trade", last_value_trade);
}

void ReceiveTimerData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveTimerData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveTimerData::jsonToArray(const QJsonArray&) {}
void ReceiveTimerData::jsonToArray(const JsonTextArray&) {}
