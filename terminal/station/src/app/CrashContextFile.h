#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

// What the reporter needs to know of the crashed terminal, written by the terminal before any
// crash (at start-up, and again at the login) into a file only the user can read (0600): the
// web host and the logged-in user's request header (it holds secrets: never logged), the
// server clock at the login with the steady clock of that moment, and the texts and folders
// of the report. Any thread.
struct CrashContextFile {
    QString host;
    QJsonObject header;        // the request header as the terminal writes it
    qint64 loginServerMs = 0;  // the server's time at the login (ms since the epoch); 0 before
    qint64 loginSteadyNs = 0;  // the system's steady clock (CLOCK_MONOTONIC) at that moment
    QString version;           // the terminal's version text
    QString userName;
    QString crashText;         // the argument of the crash window (text 214)
    QString programDir;        // where the companion programs are
    QString caFile;            // an extra authority the web host's certificate is checked against
    QString logConfig;         // the terminal's log configuration, which the reporter logs by

    // Written whole under another name with mode 0600, then renamed over the path.
    bool write(const QString& path) const;
    // False when the file is missing, not the user's own, readable by others, or not a context.
    // A clock field that is no number or negative reads as 0 (no server time).
    bool read(const QString& path);

    // The server time of a crash seen at that steady time: the login's server time plus the
    // steady time since. Before the login (no server time), and for clocks that cannot be
    // (missing or negative, a crash before the login's steady time, a sum past the range):
    // the crash's wall time.
    qint64 crashServerMs(qint64 crashSteadyNs, qint64 crashWallMs) const;
};
