#include <SarvikCommon/AppTradePinRequestData.h>

#include "JsonField.h"

using namespace JsonField;

void AppTradePinRequestData::objectToJson(QJsonObject& json) const
{
    writeObj(json, "login", login);
}

void AppTradePinRequestData::arrayToJson(QJsonArray&) const {}
void AppTradePinRequestData::jsonToObject(const QJsonObject&) {}
void AppTradePinRequestData::jsonToArray(const QJsonArray&) {}
