#include <SarvikCommon/ReceiveUserMoneyInfo.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveUserMoneyInfo::objectToJson(QJsonObject&) const {}
void ReceiveUserMoneyInfo::arrayToJson(QJsonArray&) const {}

void ReceiveUserMoneyInfo::jsonToObject(const QJsonObject& json)
{
    readList(json, "assets", assets);
    readList(json, "positions", positions);
}

void ReceiveUserMoneyInfo::jsonToArray(const QJsonArray&) {}
