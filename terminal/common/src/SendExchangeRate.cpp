#include <SarvikCommon/SendExchangeRate.h>

#include "JsonField.h"

#include <QJsonArray>

using namespace JsonField;

void SendExchangeRate::objectToJson(QJsonObject& json) const
{
    QJsonArray pairs;
    pairs.append(QLatin1String("HKD.CNH"));
    json.insert(QLatin1String("roe_currency"), pairs);
}

void SendExchangeRate::arrayToJson(QJsonArray&) const {}
void SendExchangeRate::jsonToObject(const QJsonObject&) {}
void SendExchangeRate::jsonToArray(const QJsonArray&) {}
