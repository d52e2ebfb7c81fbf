#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Response header of the device report. Like ReceiveNomalHeader it starts at -99999, so a
// failed post or an answer without a code is not taken for success.
class SARVIKCOMMON_API ReceiveTerminalHeader : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    int version = 0;
    QString imei;
    QString key_code;
    int user_type = 0;
    double system_time = 0.0;
    int response_code = -99999;
};
