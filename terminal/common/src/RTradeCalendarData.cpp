#include <SarvikCommon/RTradeCalendarData.h>

#include "JsonField.h"

using namespace JsonField;

void RTradeCalendarData::objectToJson(QJsonObject&) const {}
void RTradeCalendarData::arrayToJson(QJsonArray&) const {}

void RTradeCalendarData::jsonToObject(const QJsonObject& json)
{
    readStr(json, "event_date_str", event_date_str);
    readStr(json, "remote_event_date", remote_event_date);
    readStr(json, "notce_type", notce_type);
    readStr(json, "contnt", contnt);
    readStr(json, "ann_time", ann_time);
}

void RTradeCalendarData::jsonToArray(const QJsonArray&) {}
