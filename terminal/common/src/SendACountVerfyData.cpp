#include <SarvikCommon/SendACountVerfyData.h>

#include "JsonField.h"

using namespace JsonField;

void SendACountVerfyData::objectToJson(QJsonObject& json) const
{
    writeStr(json, "phone_number", phone_number);
    writeStr(json, "phone_area", phone_area);
}

void SendACountVerfyData::arrayToJson(QJsonArray&) const {}
void SendACountVerfyData::jsonToObject(const QJsonObject&) {}
void SendACountVerfyData::jsonToArray(const QJsonArray&) {}
