#include <SarvikCommon/AppEntrustResponseData.h>

#include "JsonField.h"

using namespace JsonField;

void AppEntrustResponseData::copyData(const AppEntrustResponseData& other)
{
    total_buy_amt = other.total_buy_amt;
    total_sale_amt = other.total_sale_amt;
    details.clear();
    details.reserve(other.details.size());
    for (const AppEntrustResponseData_Node& node : other.details)
        details.append(node);
    details.detach();
}

void AppEntrustResponseData::objectToJson(QJsonObject&) const {}
void AppEntrustResponseData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void AppEntrustResponseData::readKeys(const Obj& json)
{
    readList(json, "details", details);
    readDbl(json, "total_buy_amt", total_buy_amt);
    readDbl(json, "total_sale_amt", total_sale_amt);
}

void AppEntrustResponseData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void AppEntrustResponseData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void AppEntrustResponseData::jsonToArray(const QJsonArray&) {}
void AppEntrustResponseData::jsonToArray(const JsonTextArray&) {}
