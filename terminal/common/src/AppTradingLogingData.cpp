#include <SarvikCommon/AppTradingLogingData.h>

#include "JsonField.h"

using namespace JsonField;

void AppTradingLogingData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "password", password);
    writeStr(json, "account", account);
    writeStr(json, "type", type);
    writeStr(json, "trade_adapter", trade_adapter);
}

void AppTradingLogingData::arrayToJson(QJsonArray&) const {}
void AppTradingLogingData::jsonToObject(const QJsonObject&) {}
void AppTradingLogingData::jsonToArray(const QJsonArray&) {}
