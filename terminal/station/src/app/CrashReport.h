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
    // Posts the report (header with system_time the crash's server time in milliseconds,
    // "report_time" the same time in seconds, "content" what crashed) to host +
    // "/TorvexStock/log/exceptionReport"; the transport result (0 when the exchange took place).
    static int post(const CrashContextFile& context, qint64 crashServerMs, const QString& content);
    // The 32-bit field the web service reads: whole seconds since the epoch, which fit it
    // (milliseconds do not); 0 for a time outside its range.
    static int reportTime(qint64 crashServerMs);
    // The report's text: the signal by number and name, then the readable stack, cut to a
    // size a report can carry.
    static QString content(int signal, const QString& stack);
    // Starts the crash window ("CrashReporter.exe" with the crash text) and the log shipper
    // ("LogShipper.exe" with "2" and the dump name) from the program folder, where present.
    // The programs that were started.
    static QStringList startCompanions(const CrashContextFile& context, const QString& dumpName);
};
