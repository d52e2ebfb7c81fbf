#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/ResponseBottomIndexInfo.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// One index of the bottom bar.
class SARVIKCOMMON_API ResponseBottomIndexItem final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    double last_px = 0.0;
    QString rise_and_fall_rate;
    double rise_and_fall_value = 0.0;
    bool is_delay = false;
    ResponseBottomIndexInfo stock_info;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
