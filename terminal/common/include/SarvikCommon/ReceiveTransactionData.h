#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

// One deal (tick). The quantity is 64-bit, the price a double.
class SARVIKCOMMON_API ReceiveTransactionData : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    qint64 order_qty = 0;
    double price = 0.0;
    QString time;
    QString tag;
    QString date;
    int order = 0;
};
