#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body asking for an SMS verification code.
class SARVIKCOMMON_API SendVerfyCodeData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString area_id;
    QString area_country_code;
    QString mobile_phone_number;
    int type = 0;
};
