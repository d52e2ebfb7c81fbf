#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/RequestEditOptionStockOrderNode.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QList>

// Request body of the new order of the watch list.
class SARVIKCOMMON_API RequestEditOptionStockOrderList final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QList<RequestEditOptionStockOrderNode> stock_info;
};
