#pragma once

#include "app/CrashContextFile.h"

#include <QString>
#include <QStringList>
#include <QTime>

// The reporter's work after a crash, out of the crashed process: the crash report to the web
// service, and the starts of the crash window and the log shipper from the program's folder.
// The reporter's thread.
class CrashReport {
public:
    // "Dump_" + version + "_" + user name + "_" + the local time as "hhmmss".
    static QString dumpName(const QString& version, const QString& userName, const QTime& localTime);
    // Posts the report (header with system_time the crash's server time, "report_time" the
    // same cut to 32 bits, "content" "-1") to host + "/TorvexStock/log/exceptionReport"; the
    // transport result (0 when the exchange took place).
    static int post(const CrashContextFile& context, qint64 crashServerMs);
    // The 32-bit field the web service reads (the milliseconds' low 32 bits).
    static int reportTime(qint64 crashServerMs);
    // Starts the crash window ("CrashReporter.exe" with the crash text) and the log shipper
    // ("LogShipper.exe" with "2" and the dump name) from the program folder, where present.
    // The programs that were started.
    static QStringList startCompanions(const CrashContextFile& context, const QString& dumpName);
};
