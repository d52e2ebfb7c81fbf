#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/FundsInfo.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the trade-account authorization.
class SARVIKCOMMON_API RecieveAppTradingLogingData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    FundsInfo funds_info;
};
