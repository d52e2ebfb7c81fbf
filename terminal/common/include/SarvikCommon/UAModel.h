#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Description of the client, written as the "ua" object of every request header.
class SARVIKCOMMON_API UAModel final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString app_version;
    int height = 0;
    int width = 0;
    QString model;
    QString os_version;
    QString platform;
    QString trader;
    QString channel;
    QString language;
};
