#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// The contract of one option; sub_type "Call" marks a call, any other text a put.
class SARVIKCOMMON_API SymbolInfo : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    double strike = 0.0;
    int open_interest = 0;
    int lot_size = 0;
    QString code;
    QString name;
    QString exchange;
    QString sub_type;
};
