#include <SarvikCommon/FinanceInfo.h>

#include "JsonField.h"

using namespace JsonField;

void FinanceInfo::objectToJson(QJsonObject&) const {}
void FinanceInfo::arrayToJson(QJsonArray&) const {}

void FinanceInfo::jsonToObject(const QJsonObject& json)
{
    readStr(json, "impawn_rate", impawn_rate);
}

void FinanceInfo::jsonToArray(const QJsonArray&) {}
