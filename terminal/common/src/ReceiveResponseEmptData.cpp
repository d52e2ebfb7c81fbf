#include <SarvikCommon/ReceiveResponseEmptData.h>

void ReceiveResponseEmptData::objectToJson(QJsonObject&) const {}
void ReceiveResponseEmptData::arrayToJson(QJsonArray&) const {}
void ReceiveResponseEmptData::jsonToObject(const QJsonObject&) {}
void ReceiveResponseEmptData::jsonToObject(const JsonTextObject&) {}
void ReceiveResponseEmptData::jsonToArray(const QJsonArray&) {}
void ReceiveResponseEmptData::jsonToArray(const JsonTextArray&) {}
