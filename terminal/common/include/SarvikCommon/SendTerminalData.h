#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Request body of the device report.
class SARVIKCOMMON_API SendTerminalData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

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
