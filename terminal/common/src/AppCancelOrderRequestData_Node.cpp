#include <SarvikCommon/AppCancelOrderRequestData_Node.h>

#include "JsonField.h"

using namespace JsonField;

void AppCancelOrderRequestData_Node::objectToJsonCondition(QJsonObject& json) const
{
    writeStr(json, "condition_order_seq", condition_order_seq);
}

void AppCancelOrderRequestData_Node::objectToJson(QJsonObject& json) const
{
    writeStr(json, "order_seq", order_seq);
}

void AppCancelOrderRequestData_Node::arrayToJson(QJsonArray&) const {}
void AppCancelOrderRequestData_Node::jsonToObject(const QJsonObject&) {}
void AppCancelOrderRequestData_Node::jsonToArray(const QJsonArray&) {}
