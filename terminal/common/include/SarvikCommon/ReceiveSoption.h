#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/RecBeans.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the option chain.
class SARVIKCOMMON_API ReceiveSoption : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    ResponseListDataTemplate<RecBeans> option_market_beans;
};
