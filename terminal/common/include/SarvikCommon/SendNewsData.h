#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of the hot-topic news of one channel.
class SARVIKCOMMON_API SendNewsData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString code;
    QString exchange;
    QString channel;
    int amount = 0;
    int type = 0;
};
