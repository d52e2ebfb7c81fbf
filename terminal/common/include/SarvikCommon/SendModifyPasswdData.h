#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of the password reset; the password comes prepared by the caller.
class SARVIKCOMMON_API SendModifyPasswdData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString mobile_phone_number;
    QString user_password;
    int user_type = 0;
    QString area_country_code;
};
