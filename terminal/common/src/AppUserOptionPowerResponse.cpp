#include <SarvikCommon/AppUserOptionPowerResponse.h>

#include "JsonField.h"

using namespace JsonField;

void AppUserOptionPowerResponse::objectToJson(QJsonObject&) const {}
void AppUserOptionPowerResponse::arrayToJson(QJsonArray&) const {}

void AppUserOptionPowerResponse::jsonToObject(const QJsonObject& json)
{
    readInt(json, "is_buylv2", is_buylv2);
    readInt(json, "is_buylv2_hk", is_buylv2_hk);
    readInt(json, "is_buylv2_us", is_buylv2_us);
}

void AppUserOptionPowerResponse::jsonToArray(const QJsonArray&) {}
