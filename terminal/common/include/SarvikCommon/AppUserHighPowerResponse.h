#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// Response body of the quote-rights call: one flag per key, set only by JSON booleans.
class SARVIKCOMMON_API AppUserHighPowerResponse final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    bool a_dalu = false;
    bool a_all = false;
    bool a_kcik = false;
    bool hk_dalu = false;
    bool hk_all = false;
    bool hk_kcik = false;
    bool us_dalu = false;
    bool us_all = false;
    bool us_kcik = false;
    bool da_lu = false;
    bool in_whitelist = false;
    bool us_option = false;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
