#include "AssetTexts.h"

#include <SharedGlobals/LTranslater.h>

#include <cmath>

namespace AssetTexts {

QString amount(double value)
{
    if (!std::isfinite(value)) return QStringLiteral("--");
    return QStringLiteral("%L1").arg(value, 0, 'f', 2);
}

QList<QPair<QRect, QRect>> placeRows(const QList<QPair<QString, QString>>& rows, const QFontMetrics& metrics,
                                     int width, int top, bool oneColumn, int valueX, int lineHeight,
                                     int spacing)
{
    QList<QPair<QRect, QRect>> placed;
    const int half = width / 2;
    int y = top;
    for (int i = 0; i < rows.size(); ++i) {
        const int labelW = metrics.horizontalAdvance(rows.at(i).first);
        const int valueW = metrics.horizontalAdvance(rows.at(i).second);
        if (oneColumn) {
            placed << qMakePair(QRect(10, y, labelW, lineHeight), QRect(valueX, y, valueW, lineHeight));
            y += lineHeight + spacing;
        } else if (i % 2 == 0) {
            placed << qMakePair(QRect(10, y, labelW, lineHeight), QRect(half - 5 - valueW, y, valueW, lineHeight));
        } else {
            placed << qMakePair(QRect(half + 10, y, labelW, lineHeight),
                                QRect(width - 5 - valueW, y, valueW, lineHeight));
            y += lineHeight + spacing;
        }
    }
    return placed;
}

QString signedAmount(double value)
{
    const QString text = amount(value);
    return value > 0 && std::isfinite(value) ? QLatin1Char('+') + text : text;
}

QString t0CountText(int code)
{
    if (code >= 100000) return LTranslater::getTranstext(407);
    if (code <= 0) return LTranslater::getTranstext(408);
    // The first decimal digit, less one, is the number of day trades left.
    int first = code;
    while (first >= 10) first /= 10;
    const int left = first - 1;
    if (left < 0) return LTranslater::getTranstext(408);
    return LTranslater::getTranstext(409) + QString::number(left) + LTranslater::getTranstext(410);
}

int riskLevel(const QString& value)
{
    QString text = value;
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return -1;
    if (v <= 0.8) return 0;
    if (v <= 1.0) return 1;
    if (v <= 1.1) return 2;
    if (v <= 1.3) return 3;
    return 4;
}

QString riskLevelText(int level)
{
    return level < 0 ? QStringLiteral("--") : LTranslater::getTranstext(419 + level);
}

QColor riskLevelColour(int level)
{
    switch (level) {
    case 0: return QColor(15, 195, 81);
    case 1: return QColor(0x3B, 0x84, 0xEF);
    case 2: return QColor(255, 255, 0);
    case 3: return QColor(255, 153, 0);
    case 4: return QColor(255, 55, 55);
    default: return kValueColour;
    }
}

} // namespace AssetTexts
