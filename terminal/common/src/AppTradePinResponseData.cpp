#include <SarvikCommon/AppTradePinResponseData.h>

#include "JsonField.h"

using namespace JsonField;

void AppTradePinResponseData::objectToJson(QJsonObject&) const {}
void AppTradePinResponseData::arrayToJson(QJsonArray&) const {}

void AppTradePinResponseData::jsonToObject(const QJsonObject& json)
{
    readStr(json, "verify_code", verify_code);
}

void AppTradePinResponseData::jsonToArray(const QJsonArray&) {}
