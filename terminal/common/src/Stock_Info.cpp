#include <SarvikCommon/Stock_Info.h>

#include "JsonField.h"

using namespace JsonField;

void Stock_Info::objectToJson(QJsonObject&) const {}
void Stock_Info::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void Stock_Info::readKeys(const Obj& json)
{
    readInt(json, "stock_id", stock_id);
    readStr(json, "exchange", exchange);
    readStr(json, "code", code);
    readStr(json, "name", name);
    readStr(json, "is_suspend", is_suspend);
    readStr(json, "type", type);
    readStr(json, "s_is_warning", s_is_warning);
    readStr(json, "short_name", short_name);
    readDbl(json, "tshares", tshares);
    readDbl(json, "mshares", mshares);
    readStr(json, "is_st", is_st);
    readStr(json, "is_delist", is_delist);
    readDbl(json, "eps", eps);
    readDbl(json, "lclose", lclose);
    readDbl(json, "adjust_factor", adjust_factor);
    readDbl(json, "max52_px", max52_px);
    readDbl(json, "min52_px", min52_px);
}

void Stock_Info::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void Stock_Info::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void Stock_Info::jsonToArray(const QJsonArray&) {}
void Stock_Info::jsonToArray(const JsonTextArray&) {}
