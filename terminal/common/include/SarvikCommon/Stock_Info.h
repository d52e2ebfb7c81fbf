#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// The instrument of one position. Its warning flag is read from "s_is_warning", the key
// its member is named after.
class SARVIKCOMMON_API Stock_Info final : public IJsonSerialize {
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
    QString is_suspend;
    QString type;
    QString s_is_warning;
    QString short_name;
    double tshares = 0.0;
    double mshares = 0.0;
    QString is_st;
    QString is_delist;
    double eps = 0.0;
    double lclose = 0.0;
    double adjust_factor = 0.0;
    double max52_px = 0.0;
    double min52_px = 0.0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
