#include "app/ConfigFiles.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SarvikLoglinDilog/ServerLineFiles.h>
#include <SarvikLoglinDilog/SettingController.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

ConfigFiles::Outcome ConfigFiles::refresh(const QString& url, const QString& workingPath, const QString& backupFolder,
                                          const Download& download, const Install& install)
{
    const QString name = QFileInfo(workingPath).fileName();
    const QString backup = QDir(backupFolder).filePath(name);
    const QString fetched = workingPath + QStringLiteral(".download");
    QFile::remove(fetched);
    bool fresh = !url.isEmpty() && download(url, fetched) && install(fetched, workingPath);
    QFile::remove(fetched);
    if (fresh) {
        QDir().mkpath(backupFolder);
        replaceFile(workingPath, backup);
        return Outcome::Fresh;
    }
    if (QFileInfo::exists(backup) && install(backup, workingPath)) return Outcome::FromBackup;
    return QFileInfo::exists(workingPath) ? Outcome::FromBackup : Outcome::Missing;
}

QString ConfigFiles::backupFolder()
{
    // The same folder as the server line's last good "station.xml".
    return SettingController::lastGoodFolder();
}

bool ConfigFiles::installConfigIni(const QString& source, const QString& target)
{
    return SystemSingleton::installConfigIni(source, target);
}

bool ConfigFiles::installBottomConfig(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    IndexInfo info;
    if (!ServerLineFiles::readBottomConfig(in.readAll(), info)) return false;
    in.close();
    return replaceFile(source, target);
}

bool ConfigFiles::replaceFile(const QString& source, const QString& target)
{
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    if (!QFile::copy(source, temp)) return false;
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool ConfigFiles::webDownload(const QString& url, const QString& path)
{
    bool ok = false;
    WebBasisAPI::downFile(url, path, ok, QStringLiteral("application/json;charset=UTF-8"));
    return ok;
}
