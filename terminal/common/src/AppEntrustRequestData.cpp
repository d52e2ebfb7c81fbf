#include <SarvikCommon/AppEntrustRequestData.h>

#include "JsonField.h"

using namespace JsonField;

void AppEntrustRequestData::objectToJson(QJsonObject& json) const
{
    writeInt(json, "order_type", order_type);
    writeStr(json, "min_order_seq", min_order_seq);
    writeInt(json, "query_num", query_num);
    writeInt(json, "strdate", strdate);
    writeStr(json, "max_order_seq", max_order_seq);
    writeInt(json, "enddate", enddate);
    writeStr(json, "type", type);
    writeObj(json, "login", login);
}

void AppEntrustRequestData::arrayToJson(QJsonArray&) const {}
void AppEntrustRequestData::jsonToObject(const QJsonObject&) {}
void AppEntrustRequestData::jsonToArray(const QJsonArray&) {}
