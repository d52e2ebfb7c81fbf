#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/MarginInfo.h>
#include <SarvikCommon/RstockInfo.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QMetaType>
#include <QString>

class JsonTextArray;
class JsonTextObject;

// One lendable instrument. The answer carries no name: the lending panel sets it.
class SARVIKCOMMON_API ReceiveLoanStockInfo final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    RstockInfo stock_info;
    MarginInfo margin_info;
    QString rise_and_fall_rate;
    QString name;
    double rise_and_fall_value = 0.0;
    double pre_close_px = 0.0;
    double last_px = 0.0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};

Q_DECLARE_METATYPE(ReceiveLoanStockInfo)
