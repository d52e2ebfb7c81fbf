#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of the sorted block list and of the sorted constituents.
class SARVIKCOMMON_API SendStockSortData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString exchange;
    QString block_name;
    QString sort_field;
    QString sort_order;
    int start_num = 0;
    int query_num = 0;
};
