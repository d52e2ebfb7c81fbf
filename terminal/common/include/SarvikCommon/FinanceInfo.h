#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Financing terms, read from "finance_info"; the pledge rate stays text.
class SARVIKCOMMON_API FinanceInfo : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString impawn_rate;
};
