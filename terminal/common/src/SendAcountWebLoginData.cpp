#include <SarvikCommon/SendAcountWebLoginData.h>

#include "JsonField.h"

using namespace JsonField;

void SendAcountWebLoginData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "password", password);
    writeStr(json, "account", account);
    writeStr(json, "trade_adapter", trade_adapter);
    writeStr(json, "type", type);
}

void SendAcountWebLoginData::arrayToJson(QJsonArray&) const {}
void SendAcountWebLoginData::jsonToObject(const QJsonObject&) {}
void SendAcountWebLoginData::jsonToArray(const QJsonArray&) {}
