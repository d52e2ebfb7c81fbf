#include <SarvikCommon/SendCountVerfyData.h>

#include "JsonField.h"

using namespace JsonField;

void SendCountVerfyData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "account", account);
    writeStr(json, "trade_adapter", trade_adapter);
}

void SendCountVerfyData::arrayToJson(QJsonArray&) const {}
void SendCountVerfyData::jsonToObject(const QJsonObject&) {}
void SendCountVerfyData::jsonToArray(const QJsonArray&) {}
