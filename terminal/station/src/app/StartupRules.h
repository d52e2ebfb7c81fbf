#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// The decisions of the start-up sequence that need no window: the command line's restart
// words, the version comparisons and the update-offer rules, and the restart after the event
// loop. Pure functions; any thread.
class StartupRules {
public:
    enum class RestartWord { None, SwitchUser, Language };

    // The first argument (the program path included) that equals "switchrwhfuser" or
    // "language" in any case.
    static RestartWord restartWord(const QStringList& arguments);
    // The word a new instance is started with after the event loop ended with that code
    // ("switchrwhfuser" for 100, "language" for 101); empty for any other code.
    static QString restartArgument(int exitCode);

    // The numbers of a version text: "Beta" removed, split at the dots, each part the number its
    // leading digits make (0 when none). "1.2.52Beta" is {1, 2, 52}.
    static QVector<int> versionParts(const QString& text);
    // -1, 0 or 1 as a is below, equal to or above b, part by part (missing parts count as 0).
    static int compareVersions(const QVector<int>& a, const QVector<int>& b);
    // The parts of a server's internal version number: major * 10000 + minor * 100 + patch.
    static QVector<int> internalVersionParts(int internalVersion);
    // The forced-update comparison of the local version with the offered internal version:
    // kind 1 local < offered, kind 2 local <= offered, any other kind equal.
    static bool versionComparison(const QString& localVersion, int internalVersion, int kind);

    struct Offer {
        int forceUpdateVersion = 0;  // 2: the forced rule
        int forceUpdateSymbol = 0;
        int internalVersion = 0;
        int upgradeCycle = 0;        // days
        QString versionName;
    };
    struct Postponed {
        QString version;             // "Update"/"version"
        QString date;                // "Update"/"dtime", "yyyy-MM-dd"
    };
    // Whether the offer is shown. The forced rule by its comparison; otherwise a newer offered
    // version is shown unless the user postponed that same version no more than upgradeCycle
    // days ago. A missing or unreadable postponement date counts as no postponement.
    static bool showOffer(const Offer& offer, const QString& localVersion, const Postponed& postponed, const QDate& today);

    // What the outage window says of a device report that failed: `transport` is the
    // transfer's error (libcurl's number, 0 when an answer came), `code` the report's result.
    static QString reachFailureText(int transport, int code);
};
