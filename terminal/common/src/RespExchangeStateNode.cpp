#include <SarvikCommon/RespExchangeStateNode.h>

#include "JsonField.h"

using namespace JsonField;

void RespExchangeStateNode::objectToJson(QJsonObject&) const {}
void RespExchangeStateNode::arrayToJson(QJsonArray&) const {}

void RespExchangeStateNode::jsonToObject(const QJsonObject& json)
{
    readStr(json, "time", time);
    readSint(json, "timeStatus", timeStatus);
    readStr(json, "info", info);
}

void RespExchangeStateNode::jsonToArray(const QJsonArray&) {}
