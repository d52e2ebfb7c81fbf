#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// The funds account bound to the user, read from "funds_info" of the login answer.
class SARVIKCOMMON_API ReceiveLoginFundsInfoData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString name;
    QString phone_number;
    QString funds_account;
    QString type;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
