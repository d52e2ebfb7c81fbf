#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/UAModel.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

// Request header of the calls made before a login: codes, registration, password reset.
class SARVIKCOMMON_API SendRegistHeader final : public IJsonSerialize {
public:
    void setUa(const UAModel& model);

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString imei;
    QString key_code;
    QString user_name;
    QString area_code;
    qint64 system_time = 0;
    int user_type = 0;
    int version = 0;
    UAModel ua;
};
