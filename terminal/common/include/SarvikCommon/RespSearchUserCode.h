#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/RespUserInfo.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// Response body of the user-code look-up.
class SARVIKCOMMON_API RespSearchUserCode final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    RespUserInfo id_info;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
