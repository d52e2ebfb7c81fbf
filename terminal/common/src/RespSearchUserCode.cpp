#include <SarvikCommon/RespSearchUserCode.h>

#include "JsonField.h"

using namespace JsonField;

void RespSearchUserCode::objectToJson(QJsonObject&) const {}
void RespSearchUserCode::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void RespSearchUserCode::readKeys(const Obj& json)
{
    readObj(json, "id_info", id_info);
}

void RespSearchUserCode::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void RespSearchUserCode::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void RespSearchUserCode::jsonToArray(const QJsonArray&) {}
void RespSearchUserCode::jsonToArray(const JsonTextArray&) {}
