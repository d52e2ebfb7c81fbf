#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// One country or region with its names and telephone code.
class SARVIKCOMMON_API ReceiveAreaInfoData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString area_id;
    QString area_name;
    QString area_name_us;
    QString tax_name;
    QString tax_name_us;
    QString area_country_code;
    int seq = 0;
    int mobile_length = 0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
