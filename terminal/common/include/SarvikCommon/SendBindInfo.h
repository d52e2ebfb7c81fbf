#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Request body of the device binding and of the binding check.
class SARVIKCOMMON_API SendBindInfo : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString phone_number;
    QString verify_code;
    QString type;
    AppTradingLogingData login;
};
