#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/RstockInfo.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// The instrument related to the requested one, with its latest price and change.
class SARVIKCOMMON_API RelateInfo final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    RstockInfo stock_info;
    QString rise_and_fall_rate;
    double rise_and_fall_value = 0.0;
    double last_px = 0.0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
