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

void ResSendExchangeRate::jsonToObject(const QJsonObject& json)
{
    readDbl(json, "HKD.CNH", hkd_cnh);
}

void ResSendExchangeRate::jsonToArray(const QJsonArray&) {}
