#include <SarvikCommon/SendAppTradingLogingData.h>

#include "JsonField.h"

using namespace JsonField;

void SendAppTradingLogingData::objectToJson(QJsonObject& json) const
{
    writeInt64(json, "random", random);
    writeStr(json, "dynamic", dynamic);
    writeStr(json, "verify_code", verify_code);
    writeObj(json, "login", login);
}

void SendAppTradingLogingData::arrayToJson(QJsonArray&) const {}
void SendAppTradingLogingData::jsonToObject(const QJsonObject&) {}
void SendAppTradingLogingData::jsonToArray(const QJsonArray&) {}
