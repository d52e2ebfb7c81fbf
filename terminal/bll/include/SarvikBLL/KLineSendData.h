#pragma once

#include <SarvikBLL/Export.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// The period of a K-line request; 8 is the selector's "tk" entry, which has no web type.
enum KLineSendDataType : int {
    KLineMonth = 0,
    KLineDay = 1,
    KLineWeek = 2,
    KLineMinute1 = 3,
    KLineMinute5 = 4,
    KLineMinute15 = 5,
    KLineMinute30 = 6,
    KLineMinute60 = 7,
    KLineTk = 8,
};

// A K-line request. Two requests for the same instrument, period and adjustment name the
// same chart whatever window they ask for, so equality ignores the window fields.
struct SARVIKBLL_API KLineSendData {
    QString code;
    QString webType;
    int exchange = 0;
    int type = 0;
    int stockRight = 0;
    QDateTime startTime;
    int count = -1;
    bool latest = false;

    bool operator==(const KLineSendData& other) const;
    bool operator!=(const KLineSendData& other) const { return !(*this == other); }

    // The web K-line type text of a period ("mk", "dk", ...; empty for 8 and unknown values).
    static QString webTypeOf(int type);
    // Bar times of minute periods carry the minute; day, week and month bars only the date.
    static QString timeFormatOf(int type);
};

Q_DECLARE_METATYPE(KLineSendData)
