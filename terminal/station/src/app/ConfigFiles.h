#pragma once

#include <QString>

#include <functional>

// The downloaded configuration files ("config.ini", "BottomConfig.xml") and their last good
// copies in the user's backup folder. A download replaces the working copy, and then the
// last good copy, only after it parsed; otherwise the last good copy (when it parses) becomes
// the working copy again. Every replacement is a temporary file renamed over the target, so a
// reader never sees half a file. GUI thread (the download runs a local event loop).
class ConfigFiles {
public:
    // Downloads url into path; true when a body arrived.
    using Download = std::function<bool(const QString& url, const QString& path)>;
    // Checks source and, when it parses, replaces target by it; false leaves target as it was.
    using Install = std::function<bool(const QString& source, const QString& target)>;

    enum class Outcome { Fresh, FromBackup, Missing };

    static Outcome refresh(const QString& url, const QString& workingPath, const QString& backupFolder,
                           const Download& download, const Install& install);

    // The installers of the two files.
    static bool installConfigIni(const QString& source, const QString& target);
    static bool installBottomConfig(const QString& source, const QString& target);
    // Copies source next to target and renames it over target.
    static bool replaceFile(const QString& source, const QString& target);
    // The folder of the last good copies: "rwhf" in the user's root folder, never beside the
    // program (an installed program's folder is not the user's to write). Ends with "/".
    static QString backupFolder();
    // The terminal's own download (content type "application/json;charset=UTF-8").
    static bool webDownload(const QString& url, const QString& path);
};
