#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/MarginInfo.h>
#include <SarvikCommon/RstockInfo.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QMetaType>
#include <QString>

// One lendable instrument. The answer carries no name: the lending panel sets it.
class SARVIKCOMMON_API ReceiveLoanStockInfo : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    RstockInfo stock_info;
    MarginInfo margin_info;
    QString rise_and_fall_rate;
    QString name;
    double rise_and_fall_value = 0.0;
    double pre_close_px = 0.0;
    double last_px = 0.0;
};

Q_DECLARE_METATYPE(ReceiveLoanStockInfo)
