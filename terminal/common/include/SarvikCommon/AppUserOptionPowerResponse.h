#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// Response body of the user-rights call; the rights arrive as numbers.
class SARVIKCOMMON_API AppUserOptionPowerResponse final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    int is_buylv2 = 0;
    int is_buylv2_hk = 0;
    int is_buylv2_us = 0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
