#include <SarvikCommon/RespUserInfo.h>

#include "JsonField.h"

using namespace JsonField;

void RespUserInfo::objectToJson(QJsonObject&) const {}
void RespUserInfo::arrayToJson(QJsonArray&) const {}

void RespUserInfo::jsonToObject(const QJsonObject& json)
{
    readStr(json, "id", id);
}

void RespUserInfo::jsonToArray(const QJsonArray&) {}
