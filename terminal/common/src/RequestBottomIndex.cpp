#include <SarvikCommon/RequestBottomIndex.h>

#include "JsonField.h"

using namespace JsonField;

void RequestBottomIndex::objectToJson(QJsonObject& json) const
{
    writeStr(json, "market", market);
}

void RequestBottomIndex::arrayToJson(QJsonArray&) const {}
void RequestBottomIndex::jsonToObject(const QJsonObject&) {}
void RequestBottomIndex::jsonToArray(const QJsonArray&) {}
