#include <SarvikCommon/SendOptionStockUpdataData.h>

#include "JsonField.h"

using namespace JsonField;

void SendOptionStockUpdataData::objectToJson(QJsonObject& json) const
{
    writeInt(json, "option_type", option_type);
    writeStr(json, "code", code);
    writeStr(json, "exchange", exchange);
    writeInt(json, "stock_id", stock_id);
}

void SendOptionStockUpdataData::arrayToJson(QJsonArray&) const {}
void SendOptionStockUpdataData::jsonToObject(const QJsonObject&) {}
void SendOptionStockUpdataData::jsonToArray(const QJsonArray&) {}
