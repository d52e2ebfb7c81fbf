#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Request body of the query of past deals.
class SARVIKCOMMON_API AppHistoryOverRequestData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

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
