#include <SarvikCommon/ResSendExchangeRate.h>

#include "JsonField.h"

#include <cmath>

using namespace JsonField;

bool ResSendExchangeRate::rate(int responseCode, double& value) const
{
    if (responseCode != 0 || !std::isfinite(hkd_cnh) || hkd_cnh <= 0.0)
        return false;
    value = hkd_cnh;
    return true;
}

void ResSendExchangeRate::objectToJson(QJsonObject&) const {}
void ResSendExchangeRate::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ResSendExchangeRate::readKeys(const Obj& json)
{
    readDbl(json, "HKD.CNH", hkd_cnh);
}

void ResSendExchangeRate::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ResSendExchangeRate::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ResSendExchangeRate::jsonToArray(const QJsonArray&) {}
void ResSendExchangeRate::jsonToArray(const JsonTextArray&) {}
