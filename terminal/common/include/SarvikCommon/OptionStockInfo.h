#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// One watch-list instrument's static data and state.
class SARVIKCOMMON_API OptionStockInfo : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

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
};
