#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Response body of the version check.
class SARVIKCOMMON_API ReceiveVersionData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    int platform = 0;
    int upgrade_cycle = 0;
    int force_updateversion = 0;
    int is_update = 0;
    int force_update_symbol = 0;
    int internal_version = 0;
    QString verion_name;
    QString download_url;
    QString apk_md5;
    QString upgrade_documents;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
