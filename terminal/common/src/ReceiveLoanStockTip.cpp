#include <SarvikCommon/ReceiveLoanStockTip.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveLoanStockTip::objectToJson(QJsonObject&) const {}
void ReceiveLoanStockTip::arrayToJson(QJsonArray&) const {}

void ReceiveLoanStockTip::jsonToObject(const QJsonObject& json)
{
    readStr(json, "tips", tips);
}

void ReceiveLoanStockTip::jsonToArray(const QJsonArray&) {}
