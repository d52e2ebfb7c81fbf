#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// Response body of the exchange rate, under the pair's name "HKD.CNH" as one key.
class SARVIKCOMMON_API ResSendExchangeRate final : public IJsonSerialize {
public:
    // The rate when the call succeeded and a usable rate was read; false otherwise, so a
    // failed call is never mistaken for a rate of 1.
    bool rate(int responseCode, double& value) const;

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    double hkd_cnh = 0.0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
