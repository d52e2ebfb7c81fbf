#include <SarvikCommon/ReceiveLoginFundsInfoData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveLoginFundsInfoData::objectToJson(QJsonObject&) const {}
void ReceiveLoginFundsInfoData::arrayToJson(QJsonArray&) const {}

void ReceiveLoginFundsInfoData::jsonToObject(const QJsonObject& json)
{
    readStr(json, "name", name);
    readStr(json, "phone_number", phone_number);
    readStr(json, "funds_account", funds_account);
    readStr(json, "type", type);
}

void ReceiveLoginFundsInfoData::jsonToArray(const QJsonArray&) {}
