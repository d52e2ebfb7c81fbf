#include <SarvikCommon/RecBeans.h>

#include "JsonField.h"

using namespace JsonField;

void RecBeans::objectToJson(QJsonObject&) const {}
void RecBeans::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void RecBeans::readKeys(const Obj& json)
{
    readList(json, "market", market);
}

void RecBeans::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void RecBeans::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void RecBeans::jsonToArray(const QJsonArray&) {}
void RecBeans::jsonToArray(const JsonTextArray&) {}
