#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// One condition-order kind; its ratios travel as texts.
class SARVIKCOMMON_API ReceiveConditionData_data final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString key;
    QString value;
    QString description;
    QString condition_key;
    double condition_trigger_ratio = 0.0;
    double depute_trigger_ratio = 0.0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
