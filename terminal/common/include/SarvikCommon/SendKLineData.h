#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// Request body of the K-line bars of one instrument and one bar period.
class SARVIKCOMMON_API SendKLineData final : public IJsonSerialize {
public:
    // Key of the K-line cache: code + "." + exchange.
    const QString getCodeAndExchange() const;
    // Same instrument, period and adjustment; the dates and the count take no part.
    bool operator==(const SendKLineData& other) const;

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString code;
    QString exchange;
    QString ktype;
    QString strdate;
    QString enddate;
    int kcount = 0;
    int stock_right = 0;
    QDateTime dateTime;
};

Q_DECLARE_METATYPE(SendKLineData)
