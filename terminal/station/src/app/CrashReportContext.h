#pragma once

#include "app/CrashContextFile.h"

#include <SarvikCommon/SendNormalHeader.h>

#include <QString>

// Crash handling of one run of the terminal: from construction to destruction a crash writes
// a dump and starts the reporter program, which posts the crash report and starts the crash
// window and the log shipper. Made by main before the login; after the login it carries the
// user's request header and web host. GUI thread.
class CrashReportContext {
public:
    struct Settings {
        QString dumpFolder;   // SettingSingleton::getDumpDir()
        QString programDir;   // the folder of the program and its companions
        QString reporter;     // empty: "<programDir>/SarvikStationReporter"
        QString contextFile;  // empty: "<dumpFolder>/crash-context"
        QString logConfig;    // the log configuration the reporter logs by (empty: it does not log)
    };

    CrashReportContext();  // the terminal's folders
    explicit CrashReportContext(const Settings& settings);
    ~CrashReportContext();
    CrashReportContext(const CrashReportContext&) = delete;
    CrashReportContext& operator=(const CrashReportContext&) = delete;

    bool active() const { return m_active; }

    // After the login: the header and host of the reports, the server clock of the login, and
    // the user's folder, where the context (with its secrets) is kept from now on.
    void setLogin(const SendNormalHeader& header, const QString& host, qint64 loginServerMs, const QString& userName,
                  const QString& userFolder);
    // The user is switching or the program is ending through its exit path: crashes from now
    // on write their dump only.
    void setQuiet(bool quiet);

    const CrashContextFile& context() const { return m_context; }
    QString contextPath() const { return m_contextPath; }

private:
    bool writeContext();

    CrashContextFile m_context;
    QString m_contextPath;
    QString m_firstContextPath;
    bool m_active = false;
};
