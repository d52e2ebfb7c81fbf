#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppCancelOrderRequestData.h>
#include <SarvikCore/IJsonSerialize.h>

// Request body of the condition-order cancellation: the order list in its
// condition form, without "order_type".
class SARVIKCOMMON_API AppCancelConditionRequestData final : public AppCancelOrderRequestData {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
};
