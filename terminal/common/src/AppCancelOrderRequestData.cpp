#include <SarvikCommon/AppCancelOrderRequestData.h>

#include "JsonField.h"

using namespace JsonField;

void AppCancelOrderRequestData::objectToJson(QJsonObject& json) const
{
    writeObj(json, "login", login);
    writeInt(json, "order_type", order_type);
    writeArr(json, "seqs", seqs);
}

void AppCancelOrderRequestData::arrayToJson(QJsonArray&) const {}
void AppCancelOrderRequestData::jsonToObject(const QJsonObject&) {}
void AppCancelOrderRequestData::jsonToArray(const QJsonArray&) {}
