#include <SarvikCommon/RequestEditOptionStockOrderNode.h>

#include "JsonField.h"

using namespace JsonField;

void RequestEditOptionStockOrderNode::objectToJson(QJsonObject& json) const
{
    writeStr(json, "code", code);
    writeStr(json, "exchange", exchange);
    writeInt(json, "stock_id", stock_id);
}

void RequestEditOptionStockOrderNode::arrayToJson(QJsonArray&) const {}
void RequestEditOptionStockOrderNode::jsonToObject(const QJsonObject&) {}
void RequestEditOptionStockOrderNode::jsonToArray(const QJsonArray&) {}
