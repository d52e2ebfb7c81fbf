#include <SarvikCommon/ReceivePreTrade.h>

#include "JsonField.h"

using namespace JsonField;

void ReceivePreTrade::objectToJson(QJsonObject&) const {}
void ReceivePreTrade::arrayToJson(QJsonArray&) const {}

void ReceivePreTrade::jsonToObject(const QJsonObject& json)
{
    readStr(json, "hint_text", hint_text);
}

void ReceivePreTrade::jsonToArray(const QJsonArray&) {}
