#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppEntrustResponseData_Node.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// Response body of the order query: the orders and two totals.
class SARVIKCOMMON_API AppEntrustResponseData final : public IJsonSerialize {
public:
    // Takes other's totals and its own copies of other's orders, in place of its own.
    void copyData(const AppEntrustResponseData& other);

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    ResponseListDataTemplate<AppEntrustResponseData_Node> details;
    double total_buy_amt = 0.0;
    double total_sale_amt = 0.0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
