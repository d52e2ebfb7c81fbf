#include <SarvikCommon/RespExchangeState.h>

#include "JsonField.h"

using namespace JsonField;

void RespExchangeState::objectToJson(QJsonObject&) const {}
void RespExchangeState::arrayToJson(QJsonArray&) const {}

void RespExchangeState::jsonToObject(const QJsonObject& json)
{
    readObj(json, "A", A);
    readObj(json, "HK", HK);
    readObj(json, "US", US);
}

void RespExchangeState::jsonToArray(const QJsonArray&) {}
