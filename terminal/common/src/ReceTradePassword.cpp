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

template <typename Obj>
void ReceTradePassword::readKeys(const Obj& json)
{
    readStr(json, "status", status);
}

void ReceTradePassword::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceTradePassword::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceTradePassword::jsonToArray(const QJsonArray&) {}
void ReceTradePassword::jsonToArray(const JsonTextArray&) {}
