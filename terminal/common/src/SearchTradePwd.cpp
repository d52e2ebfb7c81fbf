#include <SarvikCommon/SearchTradePwd.h>

#include "JsonField.h"

using namespace JsonField;

void SearchTradePwd::objectToJson(QJsonObject& json) const
{
    writeStr(json, "phone", phone);
}

void SearchTradePwd::arrayToJson(QJsonArray&) const {}
void SearchTradePwd::jsonToObject(const QJsonObject&) {}
void SearchTradePwd::jsonToArray(const QJsonArray&) {}
