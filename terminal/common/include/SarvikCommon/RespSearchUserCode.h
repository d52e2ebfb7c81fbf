#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/RespUserInfo.h>
#include <SarvikCore/IJsonSerialize.h>

// Response body of the user-code look-up.
class SARVIKCOMMON_API RespSearchUserCode : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    RespUserInfo id_info;
};
