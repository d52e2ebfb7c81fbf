#include <SarvikCommon/ReceiveNewsData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveNewsData::objectToJson(QJsonObject&) const {}
void ReceiveNewsData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveNewsData::readKeys(const Obj& json)
{
    readStr(json, "title", title);
    readStr(json, "details_url", details_url);
    readUint64(json, "news_time", news_time);
}

void ReceiveNewsData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveNewsData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveNewsData::jsonToArray(const QJsonArray&) {}
void ReceiveNewsData::jsonToArray(const JsonTextArray&) {}
