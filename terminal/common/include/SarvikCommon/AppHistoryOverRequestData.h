#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of the query of past deals.
class SARVIKCOMMON_API AppHistoryOverRequestData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString min_order_seq;
    QString max_order_seq;
    int query_num = 99999;
    int strdate = 0;
    int enddate = 0;
    QString type;
    int is_return = 0;
    QString order_seq;
    AppTradingLogingData login;
};
