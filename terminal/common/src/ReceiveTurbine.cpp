#include <SarvikCommon/ReceiveTurbine.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTurbine::objectToJson(QJsonObject&) const {}
void ReceiveTurbine::arrayToJson(QJsonArray&) const {}

void ReceiveTurbine::jsonToObject(const QJsonObject& json)
{
    readList(json, "market", market);
}

void ReceiveTurbine::jsonToArray(const QJsonArray&) {}
