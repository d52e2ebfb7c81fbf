#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of one page of the securities-lending list.
class SARVIKCOMMON_API SendCanLoanStockList final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString code;
    QString type;
    QString market = QStringLiteral("US");
    QString min_order_seq;
    int query_num = 30;
};
