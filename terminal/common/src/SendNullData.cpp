#include <SarvikCommon/SendNullData.h>

void SendNullData::objectToJson(QJsonObject&) const {}
void SendNullData::arrayToJson(QJsonArray&) const {}
void SendNullData::jsonToObject(const QJsonObject&) {}
void SendNullData::jsonToArray(const QJsonArray&) {}
