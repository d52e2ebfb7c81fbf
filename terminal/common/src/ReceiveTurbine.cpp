#include <SarvikCommon/ReceiveTurbine.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveTurbine::objectToJson(QJsonObject&) const {}
void ReceiveTurbine::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveTurbine::readKeys(const Obj& json)
{
    readList(json, "market", market);
}

void ReceiveTurbine::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveTurbine::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveTurbine::jsonToArray(const QJsonArray&) {}
void ReceiveTurbine::jsonToArray(const JsonTextArray&) {}
