#include <SarvikCommon/RecBeans.h>

#include "JsonField.h"

using namespace JsonField;

void RecBeans::objectToJson(QJsonObject&) const {}
void RecBeans::arrayToJson(QJsonArray&) const {}

void RecBeans::jsonToObject(const QJsonObject& json)
{
    readList(json, "market", market);
}

void RecBeans::jsonToArray(const QJsonArray&) {}
