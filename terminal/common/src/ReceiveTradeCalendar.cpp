#include <SarvikCommon/ReceiveTradeCalendar.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTradeCalendar::objectToJson(QJsonObject&) const {}
void ReceiveTradeCalendar::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveTradeCalendar::readKeys(const Obj& json)
{
    readList(json, "response_data", response_data);
}

void ReceiveTradeCalendar::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveTradeCalendar::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveTradeCalendar::jsonToArray(const QJsonArray&) {}
void ReceiveTradeCalendar::jsonToArray(const JsonTextArray&) {}
