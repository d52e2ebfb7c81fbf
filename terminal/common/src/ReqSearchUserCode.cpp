#include <SarvikCommon/ReqSearchUserCode.h>

#include "JsonField.h"

using namespace JsonField;

void ReqSearchUserCode::objectToJson(QJsonObject& json) const
{
    writeStr(json, "phone_number", phone_number);
}

void ReqSearchUserCode::arrayToJson(QJsonArray&) const {}
void ReqSearchUserCode::jsonToObject(const QJsonObject&) {}
void ReqSearchUserCode::jsonToArray(const QJsonArray&) {}
