#include <SarvikCommon/SendStockSortData.h>

#include "JsonField.h"

using namespace JsonField;

void SendStockSortData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "exchange", exchange);
    writeStr(json, "block_name", block_name);
    writeStr(json, "sort_field", sort_field);
    writeStr(json, "sort_order", sort_order);
    writeInt(json, "start_num", start_num);
    writeInt(json, "query_num", query_num);
}

void SendStockSortData::arrayToJson(QJsonArray&) const {}
void SendStockSortData::jsonToObject(const QJsonObject&) {}
void SendStockSortData::jsonToArray(const QJsonArray&) {}
