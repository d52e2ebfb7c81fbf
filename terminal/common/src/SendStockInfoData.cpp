#include <SarvikCommon/SendStockInfoData.h>

#include "JsonField.h"

using namespace JsonField;

void SendStockInfoData::objectToJson(QJsonObject& json) const
{
    writeInt(json, "type", type);
    writeStr(json, "date", date);
}

void SendStockInfoData::arrayToJson(QJsonArray&) const {}
void SendStockInfoData::jsonToObject(const QJsonObject&) {}
void SendStockInfoData::jsonToArray(const QJsonArray&) {}
