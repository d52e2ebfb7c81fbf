#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/SendAcountWebLoginData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of the account login.
class SARVIKCOMMON_API SendAcountLoginData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    SendAcountWebLoginData login;
    QString verify_code;
    QString client_id;
};
