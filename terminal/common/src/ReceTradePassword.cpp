#include <SarvikCommon/ReceTradePassword.h>

#include "JsonField.h"

using namespace JsonField;

ReceTradePassword::PasswordState ReceTradePassword::passwordState(int responseCode) const
{
    if (responseCode != 0)
        return PasswordUnknown;
    return status == QLatin1String("5") ? PasswordNotSet : PasswordSet;
}

void ReceTradePassword::objectToJson(QJsonObject&) const {}
void ReceTradePassword::arrayToJson(QJsonArray&) const {}

void ReceTradePassword::jsonToObject(const QJsonObject& json)
{
    readStr(json, "status", status);
}

void ReceTradePassword::jsonToArray(const QJsonArray&) {}
