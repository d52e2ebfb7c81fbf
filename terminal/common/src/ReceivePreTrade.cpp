#include <SarvikCommon/ReceivePreTrade.h>

#include "JsonField.h"

using namespace JsonField;

void ReceivePreTrade::objectToJson(QJsonObject&) const {}
void ReceivePreTrade::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceivePreTrade::readKeys(const Obj& json)
{
    readStr(json, "hint_text", hint_text);
}

void ReceivePreTrade::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceivePreTrade::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceivePreTrade::jsonToArray(const QJsonArray&) {}
void ReceivePreTrade::jsonToArray(const JsonTextArray&) {}
