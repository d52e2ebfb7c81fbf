#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/SymbolInfo.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class JsonTextArray;
class JsonTextObject;

// One option of a strike row. Its five figures start as "--".
class SARVIKCOMMON_API OptionMarket final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    double last_px = 0.0;
    double rise_and_fall_value = 0.0;
    qint64 total_volume_trade = 0;
    QString rise_and_fall_rate;
    QString lclose;
    QString premium = QStringLiteral("--");
    QString implied_volatility = QStringLiteral("--");
    QString delta = QStringLiteral("--");
    QString gamma = QStringLiteral("--");
    QString theta = QStringLiteral("--");
    QString maturity_date;
    SymbolInfo us_opt_symbol_info;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};

Q_DECLARE_METATYPE(OptionMarket)
