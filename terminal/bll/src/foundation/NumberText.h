#pragma once

// Number texts written straight into a character buffer, for formatting that runs per price
// level or per point. The texts are exactly those of QString::number: fixed() rounds the
// exact binary value half away from zero, as QString::number(v, 'f', decimals) does, and
// leaves the rare values it cannot settle that way (out of range, a negative value that
// rounds to zero, not finite) to QString::number.

#include <QString>
#include <QtGlobal>

namespace NumberText {

// Room a buffer needs for any text written here.
constexpr int kBufferSize = 48;

// Writes v with `decimals` digits after the point; the length written, or -1 when the value
// needs the general path.
int fixed(double v, int decimals, char* out);
// Writes v as QString::number(qint64) does; the length written.
int integer(qint64 v, char* out);

QString fixedString(double v, int decimals);
QString integerString(qint64 v);

} // namespace NumberText
