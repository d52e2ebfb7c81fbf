#include "PriceEntryCore.h"

#include <QLineEdit>
#include <QRegExpValidator>

#include <cmath>

double PriceEntryCore::readNumber(QString text)
{
    text.remove(QLatin1Char('%'));
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Not a number (letters, several points, a sign, NaN) reads as 0.
    if (!ok || !std::isfinite(v) || v < 0 || v > 9.0e12) return 0.0;
    return v;
}

void PriceEntryCore::calcSpread(double price, int direction) { spread = rule.step(price, direction, spread); }

void PriceEntryCore::calcPrecision(double price) { precision = rule.precision(price, precision, spread); }

void PriceEntryCore::applyPattern(double value)
{
    const QString p = rule.pattern(value, regExp.pattern());
    if (p != regExp.pattern()) regExp.setPattern(p);
    m_validator->setRegExp(regExp);
    m_edit->setValidator(m_validator);
}

QString PriceEntryCore::format(double value) const
{
    const int decimals = qBound(0, precision, PriceTickRule::kScaleDecimals);
    return QString::number(PriceTickRule::fromUnits(PriceTickRule::toUnits(value)), 'f', decimals);
}

void PriceEntryCore::setPrice(double price)
{
    if (!std::isfinite(price) || price < 0) price = 0;
    calcPrecision(price);
    const QString text = format(price);
    const double value = text.toDouble();
    calcSpread(value, 0);
    applyPattern(value);
    m_edit->setText(text);
}

void PriceEntryCore::setPriceString(const QString& text)
{
    if (text.isEmpty()) {
        m_edit->clear();
        return;
    }
    if (text.contains(QLatin1Char('%'))) {
        m_edit->setText(text);
        const double value = readNumber(text);
        calcPrecision(value);
        calcSpread(value, 0);
        return;
    }
    const double value = readNumber(text);
    calcPrecision(value);
    const QString text2 = format(value);
    calcSpread(text2.toDouble(), 0);
    m_edit->setText(text2);
}

void PriceEntryCore::step(int direction)
{
    m_edit->setFocus(Qt::OtherFocusReason);
    const double value = readNumber(m_edit->text());
    if (rule.percentMode) {
        const std::int64_t v = PriceTickRule::toUnits(value);
        const std::int64_t s = PriceTickRule::toUnits(spread);
        if (direction > 0 && v >= PriceTickRule::toUnits(100)) return;
        if (direction < 0 && v <= 0) return;
        std::int64_t next = direction > 0 ? v + s : v - s;
        next = qBound<std::int64_t>(0, next, PriceTickRule::toUnits(100));
        m_edit->setText(format(PriceTickRule::fromUnits(next)) + QLatin1Char('%'));
        return;
    }
    double s = spread;
    const double next = rule.stepped(value, direction, s);
    spread = s;
    calcPrecision(next);
    m_edit->setText(format(next));
}

void PriceEntryCore::textChanged(const QString& text)
{
    const double value = readNumber(text);
    calcSpread(value, 0);
    calcPrecision(value);
    applyPattern(value);
}

void PriceEntryCore::editFinished()
{
    const double value = readNumber(m_edit->text());
    if (rule.percentMode) {
        m_edit->setText(format(value) + QLatin1Char('%'));
        return;
    }
    calcPrecision(value);
    m_edit->setText(format(value));
}

void PriceEntryCore::focusLost()
{
    if (rule.percentMode || !m_edit->isEnabled()) return;
    if (m_edit->text().isEmpty()) return;
    const double value = readNumber(m_edit->text());
    calcPrecision(value);
    m_edit->setText(format(value));
}

QString PriceEntryCore::completePercent(const QString& text)
{
    const bool pct = text.contains(QLatin1Char('%'));
    const bool dot = text.contains(QLatin1Char('.'));
    if (!pct && !dot) return text + QStringLiteral(".00%");
    if (!pct) return text + QLatin1Char('%');
    if (!dot) return QString(text).remove(QLatin1Char('%')) + QStringLiteral(".00%");
    return text;
}
