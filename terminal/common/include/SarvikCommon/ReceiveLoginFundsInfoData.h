#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// The funds account bound to the user, read from "funds_info" of the login answer.
class SARVIKCOMMON_API ReceiveLoginFundsInfoData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString name;
    QString phone_number;
    QString funds_account;
    QString type;
};
