#include <SarvikCommon/SymbolInfo.h>

#include "JsonField.h"

using namespace JsonField;

void SymbolInfo::objectToJson(QJsonObject&) const {}
void SymbolInfo::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void SymbolInfo::readKeys(const Obj& json)
{
    readDbl(json, "strike", strike);
    readInt(json, "open_interest", open_interest);
    readInt(json, "lot_size", lot_size);
    readStr(json, "code", code);
    readStr(json, "name", name);
    readStr(json, "exchange", exchange);
    readStr(json, "sub_type", sub_type);
}

void SymbolInfo::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void SymbolInfo::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void SymbolInfo::jsonToArray(const QJsonArray&) {}
void SymbolInfo::jsonToArray(const JsonTextArray&) {}
