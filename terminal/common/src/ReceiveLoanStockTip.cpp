#include <SarvikCommon/ReceiveLoanStockTip.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveLoanStockTip::objectToJson(QJsonObject&) const {}
void ReceiveLoanStockTip::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveLoanStockTip::readKeys(const Obj& json)
{
    readStr(json, "tips", tips);
}

void ReceiveLoanStockTip::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveLoanStockTip::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveLoanStockTip::jsonToArray(const QJsonArray&) {}
void ReceiveLoanStockTip::jsonToArray(const JsonTextArray&) {}
