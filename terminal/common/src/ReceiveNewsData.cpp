#include <SarvikCommon/ReceiveNewsData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveNewsData::objectToJson(QJsonObject&) const {}
void ReceiveNewsData::arrayToJson(QJsonArray&) const {}

void ReceiveNewsData::jsonToObject(const QJsonObject& json)
{
    readStr(json, "title", title);
    readStr(json, "details_url", details_url);
    readUint64(json, "news_time", news_time);
}

void ReceiveNewsData::jsonToArray(const QJsonArray&) {}
