#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of the change of the account password.
class SARVIKCOMMON_API SendAppTradingAlterPasswordData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString old_password;
    QString new_password;
    QString password_type;
    QString verify_code;
    AppTradingLogingData login;
};
