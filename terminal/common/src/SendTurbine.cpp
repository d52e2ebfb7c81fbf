#include <SarvikCommon/SendTurbine.h>

#include "JsonField.h"

using namespace JsonField;

void SendTurbine::objectToJson(QJsonObject& json) const
{
    writeInt(json, "cert_type", cert_type);
    writeStr(json, "zheng_code", zheng_code);
    writeInt(json, "query_num", 10000);
    writeLit(json, "max_order_seq", "0");
}

void SendTurbine::arrayToJson(QJsonArray&) const {}
void SendTurbine::jsonToObject(const QJsonObject&) {}
void SendTurbine::jsonToArray(const QJsonArray&) {}
