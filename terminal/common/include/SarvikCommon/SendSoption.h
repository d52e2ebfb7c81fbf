#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Request body of the option expiry dates and of the option chain.
class SARVIKCOMMON_API SendSoption : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString zheng_code;
    QString query_num;
    QString enddate;
};
