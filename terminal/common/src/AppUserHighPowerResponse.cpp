#include <SarvikCommon/AppUserHighPowerResponse.h>

#include "JsonField.h"

using namespace JsonField;

void AppUserHighPowerResponse::objectToJson(QJsonObject&) const {}
void AppUserHighPowerResponse::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void AppUserHighPowerResponse::readKeys(const Obj& json)
{
    readBool(json, "a_dalu", a_dalu);
    readBool(json, "a_all", a_all);
    readBool(json, "a_kcik", a_kcik);
    readBool(json, "hk_dalu", hk_dalu);
    readBool(json, "hk_all", hk_all);
    readBool(json, "hk_kcik", hk_kcik);
    readBool(json, "us_dalu", us_dalu);
    readBool(json, "us_all", us_all);
    readBool(json, "us_kcik", us_kcik);
    readBool(json, "da_lu", da_lu);
    readBool(json, "in_whitelist", in_whitelist);
    readBool(json, "us_option", us_option);
}

void AppUserHighPowerResponse::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void AppUserHighPowerResponse::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void AppUserHighPowerResponse::jsonToArray(const QJsonArray&) {}
void AppUserHighPowerResponse::jsonToArray(const JsonTextArray&) {}
