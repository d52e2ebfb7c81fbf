#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ReceiveLoginFundsInfoData.h>
#include <SarvikCommon/ReceiveLoginUserInfoData.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// Response body of the user login.
class SARVIKCOMMON_API ReceiveLoginData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    ReceiveLoginUserInfoData user_info;
    ReceiveLoginFundsInfoData funds_info;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
