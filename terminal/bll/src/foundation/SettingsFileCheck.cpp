#include <SarvikBLL/SettingsFileCheck.h>

#include <QV/Base/Common/Log.h>
#include <SharedGlobals/LTranslater.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryFile>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QSaveFile>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>

namespace {

struct Untold {
    int text;
    QString first, second;
    int error = 0; // a folder's: the system's error number, said when the notice is made
};
QMutex g_mutex;
QList<Untold> g_untold;
QStringList g_toldFolders;

void checkWarn(const std::string& message)
{
    if (QV::Base::Common::Log::isWarnEnabled(""))
        QV::Base::Common::Log::warn("", "SettingsFileCheck", __func__, __LINE__, message);
}

// One line as Qt writes it: valid UTF-8 without control characters, a group, a key with its
// value, or a comment; blank lines pass.
bool lineReadable(const QByteArray& raw)
{
    QByteArray line = raw;
    if (line.endsWith('\r')) line.chop(1);
    if (line.trimmed().isEmpty()) return true;
    for (char c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return false;
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(line.constData(), line.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) return false;
    const QByteArray t = line.trimmed();
    if (t.startsWith('[')) return t.endsWith(']');
    if (t.startsWith(';') || t.startsWith('#')) return true;
    return t.indexOf('=') > 0;
}

} // namespace

bool SettingsFileCheck::isWhole(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return true;
    // Qt ends every line, the last one too: a file that stops inside a line was cut.
    if (!bytes.endsWith('\n')) return false;
    for (const QByteArray& line : bytes.split('\n'))
        if (!lineReadable(line)) return false;
    return true;
}

QString SettingsFileCheck::check(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return QString();
    const QByteArray bytes = file.readAll();
    file.close();
    if (isWhole(bytes)) return QString();
    const QString copy = path + QStringLiteral(".damaged");
    QFile::remove(copy);
    if (!QFile::copy(path, copy)) {
        checkWarn("settings file damaged, no copy kept aside: " + path.toStdString());
        return QString();
    }
    // What could be read stays: every readable line up to the last whole one.
    QList<QByteArray> lines = bytes.split('\n');
    if (!bytes.endsWith('\n') && !lines.isEmpty()) lines.removeLast();
    QByteArray kept;
    for (const QByteArray& line : lines)
        if (lineReadable(line) && !line.trimmed().isEmpty()) kept += line + '\n';
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(kept) != kept.size() || !out.commit())
        checkWarn("settings file damaged, not replaced: " + path.toStdString());
    checkWarn("settings file damaged, kept aside as " + copy.toStdString());
    QMutexLocker lock(&g_mutex);
    g_untold.append({kTextDamaged, path, copy});
    return copy;
}

QString SettingsFileCheck::reasonText(int error, const QString& system)
{
    int text = 0;
    switch (error) {
    case EROFS: text = kTextReadOnly; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: text = kTextDiskFull; break;
    case EACCES:
    case EPERM: text = kTextNoPermission; break;
    case ENOTDIR: text = kTextNotAFolder; break;
    default: break;
    }
    const QString own = text ? LTranslater::getTranstext(text) : QString();
    return own.isEmpty() ? system : own;
}

bool SettingsFileCheck::checkFolder(const QString& folder, bool forLog, QString* why)
{
    QString reason;
    int error = 0;
    QDir().mkpath(folder);
    {
        // A file of some size, flushed: a full disk takes the name and refuses the bytes. The
        // system's reason is English; the usual ones are said in the interface's language.
        QTemporaryFile probe(folder + QStringLiteral("/.write-check-XXXXXX"));
        errno = 0;
        if (!probe.open()) {
            error = errno;
            reason = probe.errorString();
        } else {
            const QByteArray block(4096, '\n');
            errno = 0;
            if (probe.write(block) != block.size() || !probe.flush()) {
                error = errno;
                reason = probe.errorString();
            }
        }
    }
    if (why) *why = reason.isEmpty() ? reason : reasonText(error, reason);
    if (reason.isEmpty()) return true;
    checkWarn(std::string(forLog ? "log" : "settings") + " folder cannot be written: " + folder.toStdString() + ": " +
              reason.toStdString());
    QMutexLocker lock(&g_mutex);
    const QString kind = forLog ? QStringLiteral("log:") : QStringLiteral("set:");
    const QString path = QDir::cleanPath(folder);
    // A folder inside one already told of (the user's below the application's) adds nothing
    // the user can act on: one notice for the whole tree.
    const bool told = std::any_of(g_toldFolders.cbegin(), g_toldFolders.cend(), [&](const QString& t) {
        if (!t.startsWith(kind)) return false;
        const QString above = t.mid(kind.size());
        return path == above || path.startsWith(above + QLatin1Char('/'));
    });
    if (!told) {
        g_toldFolders << kind + path;
        g_untold.append({forLog ? kTextCannotLog : kTextCannotSave, folder, reason, error});
    }
    return false;
}

QStringList SettingsFileCheck::takeUntold()
{
    QMutexLocker lock(&g_mutex);
    QStringList out;
    for (const Untold& u : g_untold)
        out << u.first + (u.text == kTextDamaged ? QStringLiteral(" -> ") + u.second
                                                 : QStringLiteral(": ") + reasonText(u.error, u.second));
    g_untold.clear();
    return out;
}

QStringList SettingsFileCheck::takeUntoldTexts()
{
    QMutexLocker lock(&g_mutex);
    QStringList out;
    // The texts are read now: a folder found before the language file was loaded is said in it.
    for (const Untold& u : g_untold)
        out << LTranslater::getTranstext(u.text).arg(u.first, u.text == kTextDamaged ? u.second : reasonText(u.error, u.second));
    g_untold.clear();
    return out;
}
