#pragma once

#include <SarvikBLL/Export.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// A time-share request: the instrument, how many trading days, and which day (the history
// window's). `flag` is the page's own and travels unchanged through every answer.
struct SARVIKBLL_API TimerKLineSendData {
    QString code;
    int exchange = 0;
    int dayCount = 0;
    bool flag = false;
    QDateTime day;
};

Q_DECLARE_METATYPE(TimerKLineSendData)
