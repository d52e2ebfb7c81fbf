#include <SarvikCommon/ReveiveOmsErrorMessage.h>

#include "JsonField.h"

using namespace JsonField;

void ReveiveOmsErrorMessage::objectToJson(QJsonObject&) const {}
void ReveiveOmsErrorMessage::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReveiveOmsErrorMessage::readKeys(const Obj& json)
{
    readList(json, "item", item);
}

void ReveiveOmsErrorMessage::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReveiveOmsErrorMessage::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReveiveOmsErrorMessage::jsonToArray(const QJsonArray&) {}
void ReveiveOmsErrorMessage::jsonToArray(const JsonTextArray&) {}
