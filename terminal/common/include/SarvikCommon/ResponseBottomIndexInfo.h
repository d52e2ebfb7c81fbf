#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// The instrument of one bottom-bar index. Its state number is truncated to 32 bits.
class SARVIKCOMMON_API ResponseBottomIndexInfo : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString exchange;
    QString code;
    QString name;
    QString time_info;
    int time_status = 0;
};
