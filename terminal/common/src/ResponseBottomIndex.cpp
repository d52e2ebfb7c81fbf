#include <SarvikCommon/ResponseBottomIndex.h>

#include "JsonField.h"

using namespace JsonField;

void ResponseBottomIndex::objectToJson(QJsonObject&) const {}
void ResponseBottomIndex::arrayToJson(QJsonArray&) const {}

void ResponseBottomIndex::jsonToObject(const QJsonObject& json)
{
    readList(json, "item", item);
}

void ResponseBottomIndex::jsonToArray(const QJsonArray&) {}
