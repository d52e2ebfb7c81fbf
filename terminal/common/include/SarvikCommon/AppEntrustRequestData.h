#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of the query of orders, today's and past.
class SARVIKCOMMON_API AppEntrustRequestData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    int order_type = 0;
    QString min_order_seq;
    int query_num = 999999;
    int strdate = 0;
    QString max_order_seq;
    int enddate = 0;
    QString type;
    AppTradingLogingData login;
};
