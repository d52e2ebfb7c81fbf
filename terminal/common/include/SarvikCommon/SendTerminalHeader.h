#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/UAModel.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

// Request header of the device report.
class SARVIKCOMMON_API SendTerminalHeader final : public IJsonSerialize {
public:
    SendTerminalHeader() = default;
    SendTerminalHeader(const QString& imeiText, int versionNumber, int userType, qint64 systemTime,
                       const UAModel& model);

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString imei;
    int version = 0;
    int user_type = 0;
    qint64 system_time = 0;
    UAModel ua;
};
