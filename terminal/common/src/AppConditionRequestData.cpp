#include <SarvikCommon/AppConditionRequestData.h>

#include "JsonField.h"

using namespace JsonField;

void AppConditionRequestData::objectToJson(QJsonObject& json) const
{
    writeInt(json, "strdate", strdate);
    writeInt(json, "enddate", enddate);
    writeStr(json, "type", type);
    writeInt(json, "query_num", query_num);
    writeStr(json, "condition_order_seq", condition_order_seq);
    writeStr(json, "poststr", poststr);
    writeObj(json, "login", login);
}

void AppConditionRequestData::arrayToJson(QJsonArray&) const {}
void AppConditionRequestData::jsonToObject(const QJsonObject&) {}
void AppConditionRequestData::jsonToArray(const QJsonArray&) {}
