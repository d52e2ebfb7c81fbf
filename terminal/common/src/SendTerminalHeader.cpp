#include <SarvikCommon/SendTerminalHeader.h>

#include "JsonField.h"

using namespace JsonField;

SendTerminalHeader::SendTerminalHeader(const QString& imeiText, int versionNumber, int userType,
                                       qint64 systemTime, const UAModel& model)
    : imei(imeiText), version(versionNumber), user_type(userType), system_time(systemTime), ua(model)
{
}

void SendTerminalHeader::objectToJson(QJsonObject& json) const
{
    writeStr(json, "imei", imei);
    writeInt(json, "version", version);
    writeInt(json, "user_type", user_type);
    writeInt64(json, "system_time", system_time);
    writeObj(json, "ua", ua);
}

void SendTerminalHeader::arrayToJson(QJsonArray&) const {}
void SendTerminalHeader::jsonToObject(const QJsonObject&) {}
void SendTerminalHeader::jsonToArray(const QJsonArray&) {}
