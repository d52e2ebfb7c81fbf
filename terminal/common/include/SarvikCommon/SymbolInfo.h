#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// The contract of one option; sub_type "Call" marks a call, any other text a put.
class SARVIKCOMMON_API SymbolInfo final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    double strike = 0.0;
    int open_interest = 0;
    int lot_size = 0;
    QString code;
    QString name;
    QString exchange;
    QString sub_type;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
