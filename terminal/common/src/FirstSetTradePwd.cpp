#include <SarvikCommon/FirstSetTradePwd.h>

#include "JsonField.h"

using namespace JsonField;

void FirstSetTradePwd::objectToJson(QJsonObject& json) const
{
    writeStr(json, "phone_number", phone_number);
    writeStr(json, "trans_pwd", trans_pwd);
}

void FirstSetTradePwd::arrayToJson(QJsonArray&) const {}
void FirstSetTradePwd::jsonToObject(const QJsonObject&) {}
void FirstSetTradePwd::jsonToArray(const QJsonArray&) {}
