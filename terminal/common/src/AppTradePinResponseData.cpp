#include <SarvikCommon/AppTradePinResponseData.h>

#include "JsonField.h"

using namespace JsonField;

void AppTradePinResponseData::objectToJson(QJsonObject&) const {}
void AppTradePinResponseData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void AppTradePinResponseData::readKeys(const Obj& json)
{
    readStr(json, "verify_code", verify_code);
}

void AppTradePinResponseData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void AppTradePinResponseData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void AppTradePinResponseData::jsonToArray(const QJsonArray&) {}
void AppTradePinResponseData::jsonToArray(const JsonTextArray&) {}
