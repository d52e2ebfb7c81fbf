#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Response header of nearly every call. response_code stays -99999 when the answer
// holds no code, so an unread answer never counts as success.
class SARVIKCOMMON_API ReceiveNomalHeader final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString user_name;
    QString imei;
    double system_time = 0.0;
    int version = 0;
    int user_type = 0;
    int response_code = -99999;
    QString error_message;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
