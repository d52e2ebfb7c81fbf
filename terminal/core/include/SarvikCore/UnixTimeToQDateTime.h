#pragma once

#include <SarvikCore/Export.h>

#include <QDateTime>

class SARVIKCORE_API UnixTimeToQDateTime {
public:
    UnixTimeToQDateTime& operator=(const UnixTimeToQDateTime&);
    UnixTimeToQDateTime& operator=(UnixTimeToQDateTime&&);

    // Local date-time of whole seconds; seconds wrap modulo 2^32. A negative time is bad
    // data and gives an invalid QDateTime (never "now").
    static QDateTime UnixMilliSecondToQDateTime(qint64 milliseconds);
};
