#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppCancelOrderRequestData_Node.h>
#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QList>

// Request body of the order cancellation.
class SARVIKCOMMON_API AppCancelOrderRequestData : public IJsonSerialize {
public:
    AppCancelOrderRequestData() = default;
    AppCancelOrderRequestData(const AppCancelOrderRequestData&) = default;
    AppCancelOrderRequestData(AppCancelOrderRequestData&&) = default;
    AppCancelOrderRequestData& operator=(const AppCancelOrderRequestData&) = default;
    AppCancelOrderRequestData& operator=(AppCancelOrderRequestData&&) = default;
    // The condition orders' cancel request derives from it.
    virtual ~AppCancelOrderRequestData() = default;

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    int order_type = 0;
    QList<AppCancelOrderRequestData_Node> seqs;
    AppTradingLogingData login;
};
