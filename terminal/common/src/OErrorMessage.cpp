#include <SarvikCommon/OErrorMessage.h>

#include "JsonField.h"

using namespace JsonField;

void OErrorMessage::objectToJson(QJsonObject&) const {}
void OErrorMessage::arrayToJson(QJsonArray&) const {}

void OErrorMessage::jsonToObject(const QJsonObject& json)
{
    readStr(json, "keyName", keyName);
    readStr(json, "valueName", valueName);
}

void OErrorMessage::jsonToArray(const QJsonArray&) {}
