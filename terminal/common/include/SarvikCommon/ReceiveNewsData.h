#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

class JsonTextArray;
class JsonTextObject;

// One news item; news_time is in milliseconds since 1970-01-01 UTC.
class SARVIKCOMMON_API ReceiveNewsData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString title;
    QString details_url;
    quint64 news_time = 0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
