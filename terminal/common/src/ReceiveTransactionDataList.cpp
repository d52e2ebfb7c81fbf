#include <SarvikCommon/ReceiveTransactionDataList.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTransactionDataList::objectToJson(QJsonObject&) const {}
void ReceiveTransactionDataList::arrayToJson(QJsonArray&) const {}

void ReceiveTransactionDataList::jsonToObject(const QJsonObject& json)
{
    readList(json, "list", list);
}

void ReceiveTransactionDataList::jsonToArray(const QJsonArray&) {}
