#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/StockProfile.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// Response body of the profile: the answer's own keys fill profile's fields.
class SARVIKCOMMON_API RecSeStockProfile final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    StockProfile profile;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
