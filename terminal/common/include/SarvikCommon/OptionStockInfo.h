#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// One watch-list instrument's static data and state.
class SARVIKCOMMON_API OptionStockInfo final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    int stock_id = 0;
    QString exchange;
    QString code;
    QString name;
    QString short_name;
    QString is_suspend;
    QString is_st;
    QString stock_type;
    QString time_info;
    int time_status = 0;
    bool is_option = false;
    bool us_option_is_effective = false;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
