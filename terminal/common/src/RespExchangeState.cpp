#include <SarvikCommon/RespExchangeState.h>

#include "JsonField.h"

using namespace JsonField;

void RespExchangeState::objectToJson(QJsonObject&) const {}
void RespExchangeState::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void RespExchangeState::readKeys(const Obj& json)
{
    readObj(json, "A", A);
    readObj(json, "HK", HK);
    readObj(json, "US", US);
}

void RespExchangeState::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void RespExchangeState::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void RespExchangeState::jsonToArray(const QJsonArray&) {}
void RespExchangeState::jsonToArray(const JsonTextArray&) {}
