#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/TurbineData.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the warrants of an underlying.
class SARVIKCOMMON_API ReceiveTurbine : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    ResponseListDataTemplate<TurbineData> market;
};
