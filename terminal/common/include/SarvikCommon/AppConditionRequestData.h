#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Request body of a condition-order query.
class SARVIKCOMMON_API AppConditionRequestData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    int strdate = 0;
    int enddate = 0;
    QString type;
    int query_num = 0;
    QString condition_order_seq;
    QString poststr;
    AppTradingLogingData login;
};
