#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ResponseBottomIndexItem.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// Response body of the market indices of the bottom bar.
class SARVIKCOMMON_API ResponseBottomIndex final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    ResponseListDataTemplate<ResponseBottomIndexItem> item;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
