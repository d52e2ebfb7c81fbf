#include <SarvikCommon/SendTimerData.h>

#include "JsonField.h"

using namespace JsonField;

void SendTimerData::objectToJson(QJsonObject& json) const
{
    writeInt(json, "stock_id", stock_id);
    writeStr(json, "code", code);
    writeStr(json, "exchange", exchange);
}

void SendTimerData::arrayToJson(QJsonArray&) const {}
void SendTimerData::jsonToObject(const QJsonObject&) {}
void SendTimerData::jsonToArray(const QJsonArray&) {}
