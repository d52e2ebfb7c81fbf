#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Request body of the query of orders, today's and past.
class SARVIKCOMMON_API AppEntrustRequestData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    int order_type = 0;
    QString min_order_seq;
    int query_num = 999999;
    int strdate = 0;
    QString max_order_seq;
    int enddate = 0;
    QString type;
    AppTradingLogingData login;
};
