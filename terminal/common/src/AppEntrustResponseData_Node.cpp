#include <SarvikCommon/AppEntrustResponseData_Node.h>

#include "JsonField.h"

using namespace JsonField;

void AppEntrustResponseData_Node::objectToJson(QJsonObject&) const {}
void AppEntrustResponseData_Node::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void AppEntrustResponseData_Node::readKeys(const Obj& json)
{
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
    readStr(json, "name", name);
    readWint(json, "matchqty", matchqty);
    readWint(json, "orderqty", orderqty);
    readWint(json, "cancelqty", cancelqty);
    readDbl(json, "orderprice", orderprice);
    readDbl(json, "matchamt", matchamt);
    readStr(json, "orderstatus", orderstatus);
    readStr(json, "orderstatusval", orderstatusval);
    readStr(json, "order_seq", order_seq);
    readInt(json, "dir", dir);
    readStr(json, "errormsg", errormsg);
    readStr(json, "ordertime", ordertime);
    readObj(json, "stock_info", stock_info);
    readStr(json, "type", type);
    readStr(json, "type_text", type_text);
    readStr(json, "avg_trade_price", avg_trade_price);
    readStr(json, "orderdatetime", orderdatetime);
    readStr(json, "orderdatetime_new", orderdatetime_new);
    readStr(json, "bj_date_time", bj_date_time);
}

void AppEntrustResponseData_Node::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void AppEntrustResponseData_Node::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void AppEntrustResponseData_Node::jsonToArray(const QJsonArray&) {}
void AppEntrustResponseData_Node::jsonToArray(const JsonTextArray&) {}
