#pragma once

#include <SarvikBLL/Export.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// A time-share request: the instrument, how many days, and where the data starts.
struct SARVIKBLL_API TimerKLineSendData {
    QString code;
    int exchange = 0;
    int dayCount = 0;
    bool flag = false;
    QDateTime time;
};

Q_DECLARE_METATYPE(TimerKLineSendData)
