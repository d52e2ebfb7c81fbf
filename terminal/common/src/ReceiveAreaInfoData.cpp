#include <SarvikCommon/ReceiveAreaInfoData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveAreaInfoData::objectToJson(QJsonObject&) const {}
void ReceiveAreaInfoData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveAreaInfoData::readKeys(const Obj& json)
{
    readStr(json, "area_id", area_id);
    readStr(json, "area_name", area_name);
    readStr(json, "area_name_us", area_name_us);
    readStr(json, "tax_name", tax_name);
    readStr(json, "tax_name_us", tax_name_us);
    readStr(json, "area_country_code", area_country_code);
    readInt(json, "seq", seq);
    readInt(json, "mobile_length", mobile_length);
}

void ReceiveAreaInfoData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveAreaInfoData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveAreaInfoData::jsonToArray(const QJsonArray&) {}
void ReceiveAreaInfoData::jsonToArray(const JsonTextArray&) {}
