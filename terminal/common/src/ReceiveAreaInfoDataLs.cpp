#include <SarvikCommon/ReceiveAreaInfoDataLs.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveAreaInfoDataLs::objectToJson(QJsonObject&) const {}
void ReceiveAreaInfoDataLs::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveAreaInfoDataLs::readKeys(const Obj& json)
{
    readList(json, "area_info", area_info);
}

void ReceiveAreaInfoDataLs::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveAreaInfoDataLs::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveAreaInfoDataLs::jsonToArray(const QJsonArray&) {}
void ReceiveAreaInfoDataLs::jsonToArray(const JsonTextArray&) {}
