#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of the device report.
class SARVIKCOMMON_API SendTerminalData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString vender;
    QString model;
    int os = 0;
    QString os_version;
    QString imei;
    QString imsi;
    int screen_density = 0;
    int screen_width = 0;
    int screen_height = 0;
};
