#pragma once

#include <SarvikBLL/Export.h>

#include <QDateTime>
#include <QString>

// The local times of the order system's records, built without asking the C library to
// re-read the time-zone file for every record (each local-time QDateTime does that, and it
// dominated the cost of turning reports into display records).
//
// A day whose offset from UTC is the same at its first and last second is remembered per
// thread; its times are built with that fixed offset, which shows the same wall time and
// compares equal to the local-time value. Days with a daylight-saving change, dates outside
// 1971..2037 and a changed TZ fall back to the plain local-time construction.
namespace OmsConvertClock {

// As Utility::IntToQDateTimeSecond: date yyyymmdd (0 for today), time hhmmssmmm.
SARVIKBLL_API QDateTime localDateTime(int date, int time);

// The instant t moved by `seconds`, shown in local time with `format`: what
// t.toLocalTime().addSecs(seconds).toString(format) shows.
SARVIKBLL_API QString shiftedText(const QDateTime& t, qint64 seconds, const QString& format);

} // namespace OmsConvertClock
