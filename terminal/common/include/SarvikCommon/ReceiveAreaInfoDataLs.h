#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ReceiveAreaInfoData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the area list.
class SARVIKCOMMON_API ReceiveAreaInfoDataLs : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    ResponseListDataTemplate<ReceiveAreaInfoData> area_info;
};
