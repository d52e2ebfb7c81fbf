#include <SarvikCommon/RecieveAppTradingLogingData.h>

#include "JsonField.h"

using namespace JsonField;

void RecieveAppTradingLogingData::objectToJson(QJsonObject&) const {}
void RecieveAppTradingLogingData::arrayToJson(QJsonArray&) const {}

void RecieveAppTradingLogingData::jsonToObject(const QJsonObject& json)
{
    readObj(json, "funds_info", funds_info);
}

void RecieveAppTradingLogingData::jsonToArray(const QJsonArray&) {}
