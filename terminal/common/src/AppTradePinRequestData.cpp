#include <SarvikCommon/AppTradePinRequestData.h>

#include "JsonField.h"

using namespace JsonField;

void AppTradePinRequestData::objectToJson(QJsonObject& json) const
{
    writeObj(json, "login", login);
}

void AppTradePinRequestData::arrayToJson(QJsonArray&) const {}
void AppTradePinRequestData::jsonToObject(const QJsonObject&) {}
void AppTradePinRequestData::jsonToObject(const JsonTextObject&) {}
void AppTradePinRequestData::jsonToArray(const QJsonArray&) {}
void AppTradePinRequestData::jsonToArray(const JsonTextArray&) {}
