#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ResponseBottomIndexItem.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the market indices of the bottom bar.
class SARVIKCOMMON_API ResponseBottomIndex : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    ResponseListDataTemplate<ResponseBottomIndexItem> item;
};
