#include <SarvikCommon/RequestEditOptionStockOrderList.h>

#include "JsonField.h"

using namespace JsonField;

void RequestEditOptionStockOrderList::objectToJson(QJsonObject& json) const
{
    writeArr(json, "stock_info", stock_info);
}

void RequestEditOptionStockOrderList::arrayToJson(QJsonArray&) const {}
void RequestEditOptionStockOrderList::jsonToObject(const QJsonObject&) {}
void RequestEditOptionStockOrderList::jsonToArray(const QJsonArray&) {}
