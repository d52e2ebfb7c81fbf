#include <SarvikCommon/ReceiveStockSort.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveStockSort::objectToJson(QJsonObject&) const {}
void ReceiveStockSort::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveStockSort::readKeys(const Obj& json)
{
    readInt(json, "order", order);
    readStr(json, "code", code);
    readStr(json, "exchange", exchange);
}

void ReceiveStockSort::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveStockSort::jsonToObject(const JsonTextObject& json)
{
    // The rows of a sorted list: one walk over the members.
    const bool walked = readMembers(json, [this](const MemberKey& k, const JsonTextValue& v) {
        switch (k.length) {
        case 4:
            if (k.is("code")) readStr(v, code);
            break;
        case 5:
            if (k.is("order")) readInt(v, order);
            break;
        case 8:
            if (k.is("exchange")) readStr(v, exchange);
            break;
        default:
            break;
        }
    });
    if (!walked)
        readKeys(json);
}

void ReceiveStockSort::jsonToArray(const QJsonArray&) {}
void ReceiveStockSort::jsonToArray(const JsonTextArray&) {}
