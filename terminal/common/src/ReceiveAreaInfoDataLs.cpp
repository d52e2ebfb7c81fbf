#include <SarvikCommon/ReceiveAreaInfoDataLs.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveAreaInfoDataLs::objectToJson(QJsonObject&) const {}
void ReceiveAreaInfoDataLs::arrayToJson(QJsonArray&) const {}

void ReceiveAreaInfoDataLs::jsonToObject(const QJsonObject& json)
{
    readList(json, "area_info", area_info);
}

void ReceiveAreaInfoDataLs::jsonToArray(const QJsonArray&) {}
