#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ReceivePositions_Positions.h>
#include <SarvikCommon/ReceiveUserMoneyInfo_Assets.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

class JsonTextArray;
class JsonTextObject;

// An account's assets by currency and its positions.
class SARVIKCOMMON_API ReceiveUserMoneyInfo final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    ResponseListDataTemplate<ReceiveUserMoneyInfo_Assets> assets;
    ResponseListDataTemplate<ReceivePositions_Positions> positions;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
