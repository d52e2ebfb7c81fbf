#include <SarvikCommon/ResponseBottomIndex.h>

#include "JsonField.h"

using namespace JsonField;

void ResponseBottomIndex::objectToJson(QJsonObject&) const {}
void ResponseBottomIndex::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ResponseBottomIndex::readKeys(const Obj& json)
{
    readList(json, "item", item);
}

void ResponseBottomIndex::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ResponseBottomIndex::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ResponseBottomIndex::jsonToArray(const QJsonArray&) {}
void ResponseBottomIndex::jsonToArray(const JsonTextArray&) {}
