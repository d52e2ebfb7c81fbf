#include <SarvikCommon/FundsInfo.h>

#include "JsonField.h"

using namespace JsonField;

void FundsInfo::objectToJson(QJsonObject&) const {}
void FundsInfo::arrayToJson(QJsonArray&) const {}

void FundsInfo::jsonToObject(const QJsonObject& json)
{
    readStr(json, "phone_number", phone_number);
    readStr(json, "type", type);
}

void FundsInfo::jsonToArray(const QJsonArray&) {}
