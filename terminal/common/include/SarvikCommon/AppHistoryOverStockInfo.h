#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// The instrument of one deal. The last three numbers are taken only when not 0.
class SARVIKCOMMON_API AppHistoryOverStockInfo final : public IJsonSerialize {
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
    QString is_warning;
    int last_time = 0;
    int is_new_stock = 0;
    double issue_price = 0.0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
