#include <SarvikCommon/ReceiveCanLoanStockList.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveCanLoanStockList::objectToJson(QJsonObject&) const {}
void ReceiveCanLoanStockList::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveCanLoanStockList::readKeys(const Obj& json)
{
    readList(json, "response_data", response_data);
}

void ReceiveCanLoanStockList::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveCanLoanStockList::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveCanLoanStockList::jsonToArray(const QJsonArray&) {}
void ReceiveCanLoanStockList::jsonToArray(const JsonTextArray&) {}
