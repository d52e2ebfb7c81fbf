#include <SarvikCommon/SendKLineData.h>

#include "JsonField.h"

using namespace JsonField;

const QString SendKLineData::getCodeAndExchange() const
{
    return code + QLatin1Char('.') + exchange;
}

bool SendKLineData::operator==(const SendKLineData& other) const
{
    return code == other.code && exchange == other.exchange && ktype == other.ktype
        && stock_right == other.stock_right;
}

void SendKLineData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "code", code);
    writeStr(json, "exchange", exchange);
    writeStr(json, "ktype", ktype);
    writeStr(json, "strdate", strdate);
    writeStr(json, "enddate", enddate);
    writeInt(json, "kcount", kcount);
    writeInt(json, "stock_right", stock_right);
}

void SendKLineData::arrayToJson(QJsonArray&) const {}
void SendKLineData::jsonToObject(const QJsonObject&) {}
void SendKLineData::jsonToArray(const QJsonArray&) {}
