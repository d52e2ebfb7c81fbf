#include <SarvikCommon/ResponseBottomIndexItem.h>

#include "JsonField.h"

using namespace JsonField;

void ResponseBottomIndexItem::objectToJson(QJsonObject&) const {}
void ResponseBottomIndexItem::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ResponseBottomIndexItem::readKeys(const Obj& json)
{
    readDbl(json, "last_px", last_px);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readDbl(json, "rise_and_fall_value", rise_and_fall_value);
    readBool(json, "is_delay", is_delay);
    readObj(json, "stock_info", stock_info);
}

void ResponseBottomIndexItem::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ResponseBottomIndexItem::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ResponseBottomIndexItem::jsonToArray(const QJsonArray&) {}
void ResponseBottomIndexItem::jsonToArray(const JsonTextArray&) {}
