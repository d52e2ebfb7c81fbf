#include <SarvikCommon/RTradeCalendarData.h>

#include "JsonField.h"

using namespace JsonField;

void RTradeCalendarData::objectToJson(QJsonObject&) const {}
void RTradeCalendarData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void RTradeCalendarData::readKeys(const Obj& json)
{
    readStr(json, "event_date_str", event_date_str);
    readStr(json, "remote_event_date", remote_event_date);
    readStr(json, "notce_type", notce_type);
    readStr(json, "contnt", contnt);
    readStr(json, "ann_time", ann_time);
}

void RTradeCalendarData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void RTradeCalendarData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void RTradeCalendarData::jsonToArray(const QJsonArray&) {}
void RTradeCalendarData::jsonToArray(const JsonTextArray&) {}
