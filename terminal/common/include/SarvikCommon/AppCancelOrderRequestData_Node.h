#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// One order or condition order to cancel.
class SARVIKCOMMON_API AppCancelOrderRequestData_Node final : public IJsonSerialize {
public:
    // The condition-order form: "condition_order_seq" alone.
    void objectToJsonCondition(QJsonObject& json) const;

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString order_seq;
    QString condition_order_seq;
};
