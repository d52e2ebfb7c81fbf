#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/RTradeCalendarData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the event calendar: the events lie under a second "response_data".
class SARVIKCOMMON_API ReceiveTradeCalendar : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    ResponseListDataTemplate<RTradeCalendarData> response_data;
};
