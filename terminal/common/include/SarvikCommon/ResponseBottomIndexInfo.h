#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// The instrument of one bottom-bar index. Its state number is truncated to 32 bits.
class SARVIKCOMMON_API ResponseBottomIndexInfo final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString exchange;
    QString code;
    QString name;
    QString time_info;
    int time_status = 0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
