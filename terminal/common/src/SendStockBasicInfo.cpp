#include <SarvikCommon/SendStockBasicInfo.h>

#include "JsonField.h"

using namespace JsonField;

void SendStockBasicInfo::objectToJson(QJsonObject& json) const
{
    writeStr(json, "exchange", exchange);
    writeInt(json, "force", force);
    writeStr(json, "code", code);
}

void SendStockBasicInfo::arrayToJson(QJsonArray&) const {}
void SendStockBasicInfo::jsonToObject(const QJsonObject&) {}
void SendStockBasicInfo::jsonToArray(const QJsonArray&) {}
