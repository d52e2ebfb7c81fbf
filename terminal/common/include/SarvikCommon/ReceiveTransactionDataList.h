#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ReceiveTransactionData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// Response body of the deal call.
class SARVIKCOMMON_API ReceiveTransactionDataList final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    ResponseListDataTemplate<ReceiveTransactionData> list;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
