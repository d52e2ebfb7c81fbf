#include "app/CrashContextFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 kMaxContextBytes = 1 << 20;

// A clock field of the file: a decimal number that is not negative (neither clock is ever
// negative), else 0.
qint64 clockField(const QJsonObject& json, const QString& key)
{
    bool ok = false;
    const qint64 value = json.value(key).toString().toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}
} // namespace

bool CrashContextFile::write(const QString& path) const
{
    QJsonObject json;
    json.insert(QStringLiteral("host"), host);
    json.insert(QStringLiteral("header"), header);
    json.insert(QStringLiteral("login_server_ms"), QString::number(loginServerMs));
    json.insert(QStringLiteral("login_steady_ns"), QString::number(loginSteadyNs));
    json.insert(QStringLiteral("version"), version);
    json.insert(QStringLiteral("user_name"), userName);
    json.insert(QStringLiteral("crash_text"), crashText);
    json.insert(QStringLiteral("program_dir"), programDir);
    json.insert(QStringLiteral("ca_file"), caFile);
    json.insert(QStringLiteral("log_config"), logConfig);
    // Made with 0600 before anything is written into it.
    const mode_t previous = ::umask(077);
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    ::umask(previous);
    if (!opened) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    return file.commit();
}

bool CrashContextFile::read(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // As much as the file holds, up to the cap (no buffer of the cap's size for a small file).
    const QByteArray bytes = file.read(std::min<qint64>(static_cast<qint64>(st.st_size), kMaxContextBytes));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject json = doc.object();
    host = json.value(QStringLiteral("host")).toString();
    header = json.value(QStringLiteral("header")).toObject();
    loginServerMs = clockField(json, QStringLiteral("login_server_ms"));
    loginSteadyNs = clockField(json, QStringLiteral("login_steady_ns"));
    version = json.value(QStringLiteral("version")).toString();
    userName = json.value(QStringLiteral("user_name")).toString();
    crashText = json.value(QStringLiteral("crash_text")).toString();
    programDir = json.value(QStringLiteral("program_dir")).toString();
    caFile = json.value(QStringLiteral("ca_file")).toString();
    logConfig = json.value(QStringLiteral("log_config")).toString();
    return true;
}

qint64 CrashContextFile::crashServerMs(qint64 crashSteadyNs, qint64 crashWallMs) const
{
    // The fields come from a file and the crash's clocks from a command line: no sum or
    // difference of them may overflow.
    if (loginServerMs <= 0 || loginSteadyNs <= 0 || crashSteadyNs < loginSteadyNs) return crashWallMs;
    qint64 serverMs = 0;
    if (__builtin_add_overflow(loginServerMs, (crashSteadyNs - loginSteadyNs) / 1000000, &serverMs)) return crashWallMs;
    return serverMs;
}
