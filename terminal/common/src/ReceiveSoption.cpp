#include <SarvikCommon/ReceiveSoption.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveSoption::objectToJson(QJsonObject&) const {}
void ReceiveSoption::arrayToJson(QJsonArray&) const {}

void ReceiveSoption::jsonToObject(const QJsonObject& json)
{
    readList(json, "option_market_beans", option_market_beans);
}

void ReceiveSoption::jsonToArray(const QJsonArray&) {}
