#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

// Request body of the trade-account authorization.
class SARVIKCOMMON_API SendAppTradingLogingData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    qint64 random = 0;
    QString dynamic;
    QString verify_code;
    AppTradingLogingData login;
};
