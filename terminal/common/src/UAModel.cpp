#include <SarvikCommon/UAModel.h>

#include "JsonField.h"

using namespace JsonField;

void UAModel::objectToJson(QJsonObject& json) const
{
    writeStr(json, "app_version", app_version);
    writeInt(json, "height", height);
    writeInt(json, "width", width);
    writeStr(json, "model", model);
    writeStr(json, "os_version", os_version);
    writeStr(json, "platform", platform);
    writeStr(json, "trader", trader);
    writeStr(json, "channel", channel);
    writeStr(json, "language", language);
}

void UAModel::arrayToJson(QJsonArray&) const {}
void UAModel::jsonToObject(const QJsonObject&) {}
void UAModel::jsonToArray(const QJsonArray&) {}
