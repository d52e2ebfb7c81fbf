#include <SarvikCommon/SendStockProfile.h>

#include "JsonField.h"

using namespace JsonField;

void SendStockProfile::objectToJson(QJsonObject& json) const
{
    writeStr(json, "exchange", exchange);
    writeStr(json, "code", code);
}

void SendStockProfile::arrayToJson(QJsonArray&) const {}
void SendStockProfile::jsonToObject(const QJsonObject&) {}
void SendStockProfile::jsonToArray(const QJsonArray&) {}
