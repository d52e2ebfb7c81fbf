#include <SarvikCommon/AppUserOptionPowerResponse.h>

#include "JsonField.h"

using namespace JsonField;

void AppUserOptionPowerResponse::objectToJson(QJsonObject&) const {}
void AppUserOptionPowerResponse::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void AppUserOptionPowerResponse::readKeys(const Obj& json)
{
    readInt(json, "is_buylv2", is_buylv2);
    readInt(json, "is_buylv2_hk", is_buylv2_hk);
    readInt(json, "is_buylv2_us", is_buylv2_us);
}

void AppUserOptionPowerResponse::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void AppUserOptionPowerResponse::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void AppUserOptionPowerResponse::jsonToArray(const QJsonArray&) {}
void AppUserOptionPowerResponse::jsonToArray(const JsonTextArray&) {}
