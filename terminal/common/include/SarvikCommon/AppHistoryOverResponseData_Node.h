#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppHistoryOverStockInfo.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

class JsonTextArray;
class JsonTextObject;

// One deal of the deal answer. The quantity is 64-bit.
class SARVIKCOMMON_API AppHistoryOverResponseData_Node final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString exchange;
    QString code;
    QString name;
    qint64 match_qty = 0;
    double match_price = 0.0;
    double matchamt = 0.0;
    QString order_seq;
    QString depute_seq;
    int dir = 0;
    QString matchtype;
    int tdate = 0;
    int match_time = 0;
    QString exchange_date;
    QString exchange_time;
    QString exchange_date_time_new;
    QString bj_date_time;
    AppHistoryOverStockInfo stock_info;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
