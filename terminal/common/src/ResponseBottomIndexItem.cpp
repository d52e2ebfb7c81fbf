#include <SarvikCommon/ResponseBottomIndexItem.h>

#include "JsonField.h"

using namespace JsonField;

void ResponseBottomIndexItem::objectToJson(QJsonObject&) const {}
void ResponseBottomIndexItem::arrayToJson(QJsonArray&) const {}

void ResponseBottomIndexItem::jsonToObject(const QJsonObject& json)
{
    readDbl(json, "last_px", last_px);
    readStr(json, "rise_and_fall_rate", rise_and_fall_rate);
    readDbl(json, "rise_and_fall_value", rise_and_fall_value);
    readBool(json, "is_delay", is_delay);
    readObj(json, "stock_info", stock_info);
}

void ResponseBottomIndexItem::jsonToArray(const QJsonArray&) {}
