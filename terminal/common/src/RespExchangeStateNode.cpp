#include <SarvikCommon/RespExchangeStateNode.h>

#include "JsonField.h"

using namespace JsonField;

void RespExchangeStateNode::objectToJson(QJsonObject&) const {}
void RespExchangeStateNode::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void RespExchangeStateNode::readKeys(const Obj& json)
{
    readStr(json, "time", time);
    readSint(json, "timeStatus", timeStatus);
    readStr(json, "info", info);
}

void RespExchangeStateNode::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void RespExchangeStateNode::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void RespExchangeStateNode::jsonToArray(const QJsonArray&) {}
void RespExchangeStateNode::jsonToArray(const JsonTextArray&) {}
