#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Trade-account login part, written as "login" of the trading requests. The password
// arrives prepared by the caller and is written unchanged.
class SARVIKCOMMON_API AppTradingLogingData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString password;
    QString account;
    QString type;
    QString trade_adapter;
};
