#include <SarvikCommon/SendAppTradingAlterPasswordData.h>

#include "JsonField.h"

using namespace JsonField;

void SendAppTradingAlterPasswordData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "old_password", old_password);
    writeStr(json, "new_password", new_password);
    writeStr(json, "password_type", password_type);
    writeStr(json, "verify_code", verify_code);
    writeObj(json, "login", login);
}

void SendAppTradingAlterPasswordData::arrayToJson(QJsonArray&) const {}
void SendAppTradingAlterPasswordData::jsonToObject(const QJsonObject&) {}
void SendAppTradingAlterPasswordData::jsonToArray(const QJsonArray&) {}
