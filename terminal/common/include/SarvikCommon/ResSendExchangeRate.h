#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the exchange rate, under the pair's name "HKD.CNH" as one key.
class SARVIKCOMMON_API ResSendExchangeRate : public IJsonSerialize {
public:
    // The rate when the call succeeded and a usable rate was read; false otherwise, so a
    // failed call is never mistaken for a rate of 1.
    bool rate(int responseCode, double& value) const;

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    double hkd_cnh = 0.0;
};
