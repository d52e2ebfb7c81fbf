#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/RespExchangeStateNode.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// Response body of the market-state call: mainland, Hong Kong and US.
class SARVIKCOMMON_API RespExchangeState final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    RespExchangeStateNode A;
    RespExchangeStateNode HK;
    RespExchangeStateNode US;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
