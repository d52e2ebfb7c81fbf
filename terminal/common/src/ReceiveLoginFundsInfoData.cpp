#include <SarvikCommon/ReceiveLoginFundsInfoData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveLoginFundsInfoData::objectToJson(QJsonObject&) const {}
void ReceiveLoginFundsInfoData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveLoginFundsInfoData::readKeys(const Obj& json)
{
    readStr(json, "name", name);
    readStr(json, "phone_number", phone_number);
    readStr(json, "funds_account", funds_account);
    readStr(json, "type", type);
}

void ReceiveLoginFundsInfoData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveLoginFundsInfoData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveLoginFundsInfoData::jsonToArray(const QJsonArray&) {}
void ReceiveLoginFundsInfoData::jsonToArray(const JsonTextArray&) {}
