#include <SarvikCommon/SendCanLoanStockList.h>

#include "JsonField.h"

using namespace JsonField;

void SendCanLoanStockList::objectToJson(QJsonObject& json) const
{
    writeStr(json, "code", code);
    writeStr(json, "type", type);
    writeStr(json, "market", market);
    writeStr(json, "min_order_seq", min_order_seq);
    writeInt(json, "query_num", query_num);
}

void SendCanLoanStockList::arrayToJson(QJsonArray&) const {}
void SendCanLoanStockList::jsonToObject(const QJsonObject&) {}
void SendCanLoanStockList::jsonToArray(const QJsonArray&) {}
