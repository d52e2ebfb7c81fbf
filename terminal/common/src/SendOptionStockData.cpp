#include <SarvikCommon/SendOptionStockData.h>

#include "JsonField.h"

using namespace JsonField;

void SendOptionStockData::objectToJson(QJsonObject& json) const
{
    writeInt(json, "user_id", user_id);
    writeStr(json, "type", type);
    writeStr(json, "area_code", area_code);
    writeInt(json, "refresh_type", refresh_type);
}

void SendOptionStockData::arrayToJson(QJsonArray&) const {}
void SendOptionStockData::jsonToObject(const QJsonObject&) {}
void SendOptionStockData::jsonToArray(const QJsonArray&) {}
