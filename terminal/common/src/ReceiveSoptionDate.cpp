#include <SarvikCommon/ReceiveSoptionDate.h>

#include "JsonField.h"

using namespace JsonField;

QString ReceiveSoptionDate::firstMaturityAfter(const QDate& today, int minDays) const
{
    for (const QString& text : maturity_dates) {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
        if (date.isValid() && today.isValid() && today.daysTo(date) > minDays)
            return text;
    }
    return QString();
}

void ReceiveSoptionDate::objectToJson(QJsonObject&) const {}
void ReceiveSoptionDate::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveSoptionDate::readKeys(const Obj& json)
{
    readStrList(json, "maturity_dates", maturity_dates);
}

void ReceiveSoptionDate::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveSoptionDate::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveSoptionDate::jsonToArray(const QJsonArray&) {}
void ReceiveSoptionDate::jsonToArray(const JsonTextArray&) {}
