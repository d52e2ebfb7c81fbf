#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/UAModel.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

// Request header of every call made for a logged-in user.
class SARVIKCOMMON_API SendNormalHeader final : public IJsonSerialize {
public:
    void setUa(const UAModel& model);
    // The version check sends its release channel in "trader".
    void setUaTrade(const QString& trader);

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString imei;
    QString key_code;
    QString user_name;
    QString auth_code;
    QString user_password;
    qint64 system_time = 0;
    int user_type = 0;
    int version = 0;
    QString area_code;
    UAModel ua;
};
