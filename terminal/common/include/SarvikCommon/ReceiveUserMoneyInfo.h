#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ReceivePositions_Positions.h>
#include <SarvikCommon/ReceiveUserMoneyInfo_Assets.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/IJsonSerialize.h>

// An account's assets by currency and its positions.
class SARVIKCOMMON_API ReceiveUserMoneyInfo : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    ResponseListDataTemplate<ReceiveUserMoneyInfo_Assets> assets;
    ResponseListDataTemplate<ReceivePositions_Positions> positions;
};
