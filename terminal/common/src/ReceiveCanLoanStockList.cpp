#include <SarvikCommon/ReceiveCanLoanStockList.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveCanLoanStockList::objectToJson(QJsonObject&) const {}
void ReceiveCanLoanStockList::arrayToJson(QJsonArray&) const {}

void ReceiveCanLoanStockList::jsonToObject(const QJsonObject& json)
{
    readList(json, "response_data", response_data);
}

void ReceiveCanLoanStockList::jsonToArray(const QJsonArray&) {}
