#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Margin and securities-lending terms. The fee texts start as "--".
class SARVIKCOMMON_API MarginInfo final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString lombard_rate;
    double impawn_rate = 0.0;
    QString min_locate_fee = QStringLiteral("--");
    QString locate_fee = QStringLiteral("--");

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
