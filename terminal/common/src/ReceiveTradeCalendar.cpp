#include <SarvikCommon/ReceiveTradeCalendar.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTradeCalendar::objectToJson(QJsonObject&) const {}
void ReceiveTradeCalendar::arrayToJson(QJsonArray&) const {}

void ReceiveTradeCalendar::jsonToObject(const QJsonObject& json)
{
    readList(json, "response_data", response_data);
}

void ReceiveTradeCalendar::jsonToArray(const QJsonArray&) {}
