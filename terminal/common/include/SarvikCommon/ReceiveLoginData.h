#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ReceiveLoginFundsInfoData.h>
#include <SarvikCommon/ReceiveLoginUserInfoData.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the user login.
class SARVIKCOMMON_API ReceiveLoginData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    ReceiveLoginUserInfoData user_info;
    ReceiveLoginFundsInfoData funds_info;
};
