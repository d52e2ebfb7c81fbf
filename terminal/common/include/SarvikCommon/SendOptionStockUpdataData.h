#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of adding (1) or removing (0) one watch-list instrument.
class SARVIKCOMMON_API SendOptionStockUpdataData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    int option_type = 0;
    QString code;
    QString exchange;
    int stock_id = 0;
};
