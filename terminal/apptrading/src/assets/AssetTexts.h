#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

// The texts and colours of the assets panel's figures. Any thread.
namespace AssetTexts {

// Two decimals with the locale's group separator; "--" for a value that is not a number or
// not finite (a total converted with a rate that has not arrived yet).
QString amount(double value);
// amount() with "+" before a value above 0.
QString signedAmount(double value);
// The day-trade count text of a count code.
QString t0CountText(int code);
// 0 to 4, lowest to highest; -1 for a text that is no number.
int riskLevel(const QString& value);
QString riskLevelText(int level);
QColor riskLevelColour(int level);

// The least room between a label and its value on one line, so the two never read as one
// word ("Withdrawable966,000.00"): a space of the panel's font.
inline int rowGap(const QFontMetrics& metrics) { return metrics.horizontalAdvance(QLatin1Char(' ')); }

// Where each row's label and its value stand, in the order painted: one row a line with the
// values at valueX, or two rows a line in the halves of width, each value at its half's right.
QList<QPair<QRect, QRect>> placeRows(const QList<QPair<QString, QString>>& rows, const QFontMetrics& metrics,
                                     int width, int top, bool oneColumn, int valueX, int lineHeight,
                                     int spacing);

inline const QColor kLabelColour{0x91, 0x9A, 0xA3};
inline const QColor kValueColour{0xDB, 0xE2, 0xE8};

} // namespace AssetTexts
