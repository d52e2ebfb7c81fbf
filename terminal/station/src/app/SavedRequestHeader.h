#pragma once

#include <SarvikCore/IJsonSerialize.h>

#include <QJsonObject>
#include <QtGlobal>

// A request header kept as the JSON the terminal wrote for it at the login, sent again by the
// reporter with the crash's time in "system_time". Holds secrets: never logged.
class SavedRequestHeader final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override
    {
        json = fields;
        json.insert(QStringLiteral("system_time"), static_cast<double>(systemTime));
    }
    void arrayToJson(QJsonArray&) const override {}
    void jsonToObject(const QJsonObject& json) override { fields = json; }
    void jsonToArray(const QJsonArray&) override {}

    QJsonObject fields;
    qint64 systemTime = 0;
};
