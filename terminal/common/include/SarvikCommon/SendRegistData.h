#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of the registration; the password comes prepared by the caller.
class SARVIKCOMMON_API SendRegistData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString mobile_phone_number;
    int user_type = 0;
    QString phone_verify_code;
    QString user_password;
    QString area_country_code;
    QString install_type;
};
