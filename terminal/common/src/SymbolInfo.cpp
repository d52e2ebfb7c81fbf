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
    // Nested in every row of an option chain: one walk over the members.
    const bool walked = readMembers(json, [this](const MemberKey& k, const JsonTextValue& v) {
        switch (k.length) {
        case 4:
            if (k.is("code")) readStr(v, code);
            else if (k.is("name")) readStr(v, name);
            break;
        case 6:
            if (k.is("strike")) readDbl(v, strike);
            break;
        case 8:
            if (k.is("lot_size")) readInt(v, lot_size);
            else if (k.is("exchange")) readStr(v, exchange);
            else if (k.is("sub_type")) readStr(v, sub_type);
            break;
        case 13:
            if (k.is("open_interest")) readInt(v, open_interest);
            break;
        default:
            break;
        }
    });
    if (!walked)
        readKeys(json);
}

void SymbolInfo::jsonToArray(const QJsonArray&) {}
void SymbolInfo::jsonToArray(const JsonTextArray&) {}
