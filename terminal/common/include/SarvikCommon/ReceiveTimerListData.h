#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ReceiveTimerData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the time-share call.
class SARVIKCOMMON_API ReceiveTimerListData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    ResponseListDataTemplate<ReceiveTimerData> time;
};
