#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Response header of the device report. Like ReceiveNomalHeader it starts at -99999, so a
// failed post or an answer without a code is not taken for success.
class SARVIKCOMMON_API ReceiveTerminalHeader final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    int version = 0;
    QString imei;
    QString key_code;
    int user_type = 0;
    double system_time = 0.0;
    int response_code = -99999;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
