#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of the warrants of an underlying. "query_num" and "max_order_seq" are fixed.
class SARVIKCOMMON_API SendTurbine final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    int cert_type = 0;
    int spare = 0;
    QString zheng_code;
};
