#include <SarvikCommon/ReceiveSoption.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveSoption::objectToJson(QJsonObject&) const {}
void ReceiveSoption::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveSoption::readKeys(const Obj& json)
{
    readList(json, "option_market_beans", option_market_beans);
}

void ReceiveSoption::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveSoption::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveSoption::jsonToArray(const QJsonArray&) {}
void ReceiveSoption::jsonToArray(const JsonTextArray&) {}
