#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>
#include <QtGlobal>

class JsonTextArray;
class JsonTextObject;

// One deal (tick). The quantity is 64-bit, the price a double.
class SARVIKCOMMON_API ReceiveTransactionData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    qint64 order_qty = 0;
    double price = 0.0;
    QString time;
    QString tag;
    QString date;
    int order = 0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
