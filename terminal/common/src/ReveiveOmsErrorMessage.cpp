#include <SarvikCommon/ReveiveOmsErrorMessage.h>

#include "JsonField.h"

using namespace JsonField;

void ReveiveOmsErrorMessage::objectToJson(QJsonObject&) const {}
void ReveiveOmsErrorMessage::arrayToJson(QJsonArray&) const {}

void ReveiveOmsErrorMessage::jsonToObject(const QJsonObject& json)
{
    readList(json, "item", item);
}

void ReveiveOmsErrorMessage::jsonToArray(const QJsonArray&) {}
