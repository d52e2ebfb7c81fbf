#include <SarvikCommon/RecieveAppTradingLogingData.h>

#include "JsonField.h"

using namespace JsonField;

void RecieveAppTradingLogingData::objectToJson(QJsonObject&) const {}
void RecieveAppTradingLogingData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void RecieveAppTradingLogingData::readKeys(const Obj& json)
{
    readObj(json, "funds_info", funds_info);
}

void RecieveAppTradingLogingData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void RecieveAppTradingLogingData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void RecieveAppTradingLogingData::jsonToArray(const QJsonArray&) {}
void RecieveAppTradingLogingData::jsonToArray(const JsonTextArray&) {}
