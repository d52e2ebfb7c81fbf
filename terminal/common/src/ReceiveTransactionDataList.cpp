#include <SarvikCommon/ReceiveTransactionDataList.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTransactionDataList::objectToJson(QJsonObject&) const {}
void ReceiveTransactionDataList::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveTransactionDataList::readKeys(const Obj& json)
{
    readList(json, "list", list);
}

void ReceiveTransactionDataList::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveTransactionDataList::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveTransactionDataList::jsonToArray(const QJsonArray&) {}
void ReceiveTransactionDataList::jsonToArray(const JsonTextArray&) {}
