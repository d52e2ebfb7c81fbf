#include <SarvikCommon/RespSearchUserCode.h>

#include "JsonField.h"

using namespace JsonField;

void RespSearchUserCode::objectToJson(QJsonObject&) const {}
void RespSearchUserCode::arrayToJson(QJsonArray&) const {}

void RespSearchUserCode::jsonToObject(const QJsonObject& json)
{
    readObj(json, "id_info", id_info);
}

void RespSearchUserCode::jsonToArray(const QJsonArray&) {}
