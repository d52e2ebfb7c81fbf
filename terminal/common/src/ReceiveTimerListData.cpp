#include <SarvikCommon/ReceiveTimerListData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTimerListData::objectToJson(QJsonObject&) const {}
void ReceiveTimerListData::arrayToJson(QJsonArray&) const {}

void ReceiveTimerListData::jsonToObject(const QJsonObject& json)
{
    readList(json, "time", time);
}

void ReceiveTimerListData::jsonToArray(const QJsonArray&) {}
