#pragma once

#include "PriceTickRule.h"

#include <QRegExp>
#include <QString>

class QLineEdit;
class QRegExpValidator;

// The text work both price editors share: setting a price, stepping, tidying and the
// validator, over one PriceTickRule. GUI thread.
class PriceEntryCore {
public:
    PriceEntryCore(QLineEdit* edit, QRegExpValidator* validator) : m_edit(edit), m_validator(validator) {}

    PriceTickRule rule;
    int precision = 0;
    double spread = 0.0;
    QRegExp regExp{QStringLiteral("^[0-9]$")};

    static double readNumber(QString text);
    void calcSpread(double price, int direction);
    void calcPrecision(double price);
    void applyPattern(double value);
    QString format(double value) const;

    void setPrice(double price);
    // Returns false for the market-price text, which the caller locks the edit for.
    void setPriceString(const QString& text);
    void step(int direction);
    void textChanged(const QString& text);
    void editFinished();
    void focusLost();
    static QString completePercent(const QString& text);

private:
    QLineEdit* m_edit;
    QRegExpValidator* m_validator;
};
