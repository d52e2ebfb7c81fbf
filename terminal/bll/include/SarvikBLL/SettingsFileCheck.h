#pragma once

#include <SarvikBLL/Export.h>

#include <QString>
#include <QStringList>

// The terminal's ini files (the application's, a user's, the layout's, Qt's own) as Qt writes
// them: UTF-8 lines of "[group]" or "key=value", each ending in a line break. A file that is
// not such a text to its end (random bytes, cut short by a crash or a full disk) is kept aside
// as "<name>.damaged" and replaced by the lines that could be read, so the program goes on with
// its defaults and what was left; each such file is named once to the user. GUI thread.
class SARVIKBLL_API SettingsFileCheck {
public:
    // Checks the file (a missing or empty one is whole). Returns the path of the copy kept
    // aside when it was not whole, else an empty text.
    static QString check(const QString& path);
    // Whether the bytes are a whole ini text.
    static bool isWhole(const QByteArray& bytes);
    // Whether a file can be written in the folder (made if missing): a read-only folder or a
    // full disk says why. A folder that cannot be written is reported once, as settings or as
    // the log by `forLog`; a folder inside one already reported of the same kind is not.
    static bool checkFolder(const QString& folder, bool forLog, QString* why = nullptr);
    // The problems found and not yet told, as "file -> copy" pairs for a damaged file and
    // "folder: why" for a folder; taking them empties the list.
    static QStringList takeUntold();
    // The same, as the texts the user reads (numbered texts 9760 to 9762).
    static QStringList takeUntoldTexts();
    // Why a folder cannot be written, from the system's error number: the interface's own
    // text for a read-only file system, a full disk, no permission and a file in the way,
    // else the system's text.
    static QString reasonText(int error, const QString& system);
    static constexpr int kTextDamaged = 9760;
    static constexpr int kTextCannotSave = 9761;
    static constexpr int kTextCannotLog = 9762;
    static constexpr int kTextReadOnly = 9763;
    static constexpr int kTextDiskFull = 9764;
    static constexpr int kTextNoPermission = 9765;
    static constexpr int kTextNotAFolder = 9766;
};
