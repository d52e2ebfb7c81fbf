#include <SarvikCommon/ReceiveUserMoneyInfo.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveUserMoneyInfo::objectToJson(QJsonObject&) const {}
void ReceiveUserMoneyInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveUserMoneyInfo::readKeys(const Obj& json)
{
    readList(json, "assets", assets);
    readList(json, "positions", positions);
}

void ReceiveUserMoneyInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveUserMoneyInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveUserMoneyInfo::jsonToArray(const QJsonArray&) {}
void ReceiveUserMoneyInfo::jsonToArray(const JsonTextArray&) {}
