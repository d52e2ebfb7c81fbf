#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ReceiveLoanStockInfo.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body holding a securities-lending list.
class SARVIKCOMMON_API ReceiveCanLoanStockList : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    ResponseListDataTemplate<ReceiveLoanStockInfo> response_data;
};
