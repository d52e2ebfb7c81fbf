#include <SarvikCommon/FinanceInfo.h>

#include "JsonField.h"

using namespace JsonField;

void FinanceInfo::objectToJson(QJsonObject&) const {}
void FinanceInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void FinanceInfo::readKeys(const Obj& json)
{
    readStr(json, "impawn_rate", impawn_rate);
}

void FinanceInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void FinanceInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void FinanceInfo::jsonToArray(const QJsonArray&) {}
void FinanceInfo::jsonToArray(const JsonTextArray&) {}
