#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Response body of the trade-password query; status "5" means none is set yet.
class SARVIKCOMMON_API ReceTradePassword final : public IJsonSerialize {
public:
    enum PasswordState { PasswordUnknown = -1, PasswordNotSet = 0, PasswordSet = 1 };

    // The answer of the query given the call's response code: a failed call is
    // PasswordUnknown, never taken for a set password.
    PasswordState passwordState(int responseCode) const;

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString status;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
