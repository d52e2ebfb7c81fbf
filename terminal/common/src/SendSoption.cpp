#include <SarvikCommon/SendSoption.h>

#include "JsonField.h"

using namespace JsonField;

void SendSoption::objectToJson(QJsonObject& json) const
{
    writeStr(json, "zheng_code", zheng_code);
    writeStr(json, "query_num", query_num);
    writeStr(json, "enddate", enddate);
}

void SendSoption::arrayToJson(QJsonArray&) const {}
void SendSoption::jsonToObject(const QJsonObject&) {}
void SendSoption::jsonToArray(const QJsonArray&) {}
