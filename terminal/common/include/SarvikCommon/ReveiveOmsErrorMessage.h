#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/OErrorMessage.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the table of order-system error texts.
class SARVIKCOMMON_API ReveiveOmsErrorMessage : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    ResponseListDataTemplate<OErrorMessage> item;
};
