#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of a condition-order query.
class SARVIKCOMMON_API AppConditionRequestData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    int strdate = 0;
    int enddate = 0;
    QString type;
    int query_num = 0;
    QString condition_order_seq;
    QString poststr;
    AppTradingLogingData login;
};
