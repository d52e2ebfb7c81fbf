#include <SarvikCommon/SendAcountLoginData.h>

#include "JsonField.h"

using namespace JsonField;

void SendAcountLoginData::objectToJson(QJsonObject& json) const
{
    writeObj(json, "login", login);
    writeStr(json, "verify_code", verify_code);
    writeStr(json, "client_id", client_id);
}

void SendAcountLoginData::arrayToJson(QJsonArray&) const {}
void SendAcountLoginData::jsonToObject(const QJsonObject&) {}
void SendAcountLoginData::jsonToArray(const QJsonArray&) {}
