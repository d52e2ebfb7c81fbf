#include <SarvikCommon/RespUserInfo.h>

#include "JsonField.h"

using namespace JsonField;

void RespUserInfo::objectToJson(QJsonObject&) const {}
void RespUserInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void RespUserInfo::readKeys(const Obj& json)
{
    readStr(json, "id", id);
}

void RespUserInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void RespUserInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void RespUserInfo::jsonToArray(const QJsonArray&) {}
void RespUserInfo::jsonToArray(const JsonTextArray&) {}
