#include <SarvikCommon/SendNewsData.h>

#include "JsonField.h"

using namespace JsonField;

void SendNewsData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "code", code);
    writeStr(json, "exchange", exchange);
    writeStr(json, "channel", channel);
    writeInt(json, "amount", amount);
    writeInt(json, "type", type);
}

void SendNewsData::arrayToJson(QJsonArray&) const {}
void SendNewsData::jsonToObject(const QJsonObject&) {}
void SendNewsData::jsonToArray(const QJsonArray&) {}
