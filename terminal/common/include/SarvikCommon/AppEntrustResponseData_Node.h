#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/AppEntrustResponseData_StockInfo.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

class JsonTextArray;
class JsonTextObject;

// One order of the order answer. Quantities are 64-bit: a large order must not read as 0.
class SARVIKCOMMON_API AppEntrustResponseData_Node final : public IJsonSerialize {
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
    qint64 matchqty = 0;
    qint64 orderqty = 0;
    qint64 cancelqty = 0;
    double orderprice = 0.0;
    double matchamt = 0.0;
    QString orderstatus;
    QString orderstatusval;
    QString order_seq;
    int dir = 0;
    QString errormsg;
    QString ordertime;
    QString type;
    QString type_text;
    QString avg_trade_price;
    QString orderdatetime;
    QString orderdatetime_new;
    QString bj_date_time;
    AppEntrustResponseData_StockInfo stock_info;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
