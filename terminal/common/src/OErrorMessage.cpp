#include <SarvikCommon/OErrorMessage.h>

#include "JsonField.h"

using namespace JsonField;

void OErrorMessage::objectToJson(QJsonObject&) const {}
void OErrorMessage::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void OErrorMessage::readKeys(const Obj& json)
{
    readStr(json, "keyName", keyName);
    readStr(json, "valueName", valueName);
}

void OErrorMessage::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void OErrorMessage::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void OErrorMessage::jsonToArray(const QJsonArray&) {}
void OErrorMessage::jsonToArray(const JsonTextArray&) {}
