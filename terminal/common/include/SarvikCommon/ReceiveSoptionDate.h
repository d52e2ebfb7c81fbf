#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QDate>
#include <QList>
#include <QString>

class JsonTextArray;
class JsonTextObject;

// Response body of the option expiry dates ("yyyy/MM/dd" texts).
class SARVIKCOMMON_API ReceiveSoptionDate final : public IJsonSerialize {
public:
    // The first expiry more than minDays calendar days after today, or an empty text.
    // Dates are compared as days, so month and year ends count right.
    QString firstMaturityAfter(const QDate& today, int minDays = 6) const;

    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QList<QString> maturity_dates;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
