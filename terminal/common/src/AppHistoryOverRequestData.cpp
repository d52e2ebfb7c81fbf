#include <SarvikCommon/AppHistoryOverRequestData.h>

#include "JsonField.h"

using namespace JsonField;

void AppHistoryOverRequestData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "min_order_seq", min_order_seq);
    writeStr(json, "max_order_seq", max_order_seq);
    writeInt(json, "query_num", query_num);
    writeInt(json, "strdate", strdate);
    writeInt(json, "enddate", enddate);
    writeStr(json, "type", type);
    writeInt(json, "is_return", is_return);
    writeStr(json, "order_seq", order_seq);
    writeObj(json, "login", login);
}

void AppHistoryOverRequestData::arrayToJson(QJsonArray&) const {}
void AppHistoryOverRequestData::jsonToObject(const QJsonObject&) {}
void AppHistoryOverRequestData::jsonToArray(const QJsonArray&) {}
