#include <SarvikCommon/ReceiveTimerListData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTimerListData::objectToJson(QJsonObject&) const {}
void ReceiveTimerListData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveTimerListData::readKeys(const Obj& json)
{
    readList(json, "time", time);
}

void ReceiveTimerListData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveTimerListData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveTimerListData::jsonToArray(const QJsonArray&) {}
void ReceiveTimerListData::jsonToArray(const JsonTextArray&) {}
