#include <SarvikCommon/AppHistoryOverResponseData_Node.h>

#include "JsonField.h"

using namespace JsonField;

void AppHistoryOverResponseData_Node::objectToJson(QJsonObject&) const {}
void AppHistoryOverResponseData_Node::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void AppHistoryOverResponseData_Node::readKeys(const Obj& json)
{
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
    readStr(json, "name", name);
    readWint(json, "match_qty", match_qty);
    readDbl(json, "match_price", match_price);
    readDbl(json, "matchamt", matchamt);
    readStr(json, "order_seq", order_seq);
    readStr(json, "depute_seq", depute_seq);
    readInt(json, "dir", dir);
    readStr(json, "matchtype", matchtype);
    readInt(json, "tdate", tdate);
    readInt(json, "match_time", match_time);
    readStr(json, "exchange_date", exchange_date);
    readStr(json, "exchange_time", exchange_time);
    readStr(json, "exchange_date_time_new", exchange_date_time_new);
    readStr(json, "bj_date_time", bj_date_time);
    readObj(json, "stock_info", stock_info);
}

void AppHistoryOverResponseData_Node::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void AppHistoryOverResponseData_Node::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void AppHistoryOverResponseData_Node::jsonToArray(const QJsonArray&) {}
void AppHistoryOverResponseData_Node::jsonToArray(const JsonTextArray&) {}
