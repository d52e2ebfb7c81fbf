#include "app/CrashContextFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 kMaxContextBytes = 1 << 20;
}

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
    const QByteArray bytes = file.read(kMaxContextBytes);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject json = doc.object();
    host = json.value(QStringLiteral("host")).toString();
    header = json.value(QStringLiteral("header")).toObject();
    loginServerMs = json.value(QStringLiteral("login_server_ms")).toString().toLongLong();
    loginSteadyNs = json.value(QStringLiteral("login_steady_ns")).toString().toLongLong();
    version = json.value(QStringLiteral("version")).toString();
    userName = json.value(QStringLiteral("user_name")).toString();
    crashText = json.value(QStringLiteral("crash_text")).toString();
    programDir = json.value(QStringLiteral("program_dir")).toString();
    caFile = json.value(QStringLiteral("ca_file")).toString();
    return true;
}

qint64 CrashContextFile::crashServerMs(qint64 crashSteadyNs, qint64 crashWallMs) const
{
    if (loginServerMs <= 0 || crashSteadyNs < loginSteadyNs) return crashWallMs;
    return loginServerMs + (crashSteadyNs - loginSteadyNs) / 1000000;
}
