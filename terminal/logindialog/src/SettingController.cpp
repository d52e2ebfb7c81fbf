#include <SarvikLoglinDilog/SettingController.h>

#include <SarvikLoglinDilog/ServerLineFiles.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikCore/QDirOrQFileHelper.h>
#include <SarvikCore/WebBasisAPI.h>

#include <QV/Base/Common/LogMacros.h>

#include <QDir>
#include <QFile>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// Replaces `target` with a copy of `source` through a temporary file, so a failed copy leaves
// the old target in place.
bool copyOver(const QString& source, const QString& target)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part)) return false;
    QFile::remove(target);
    return QFile::rename(part, target);
}

} // namespace

QString SettingController::lastGoodFolder()
{
    return SettingSingleton::getInstance()->getRootDir() + QStringLiteral("rwhf/");
}

void SettingController::loadFile()
{
    SystemSingleton* sys = SystemSingleton::getInstance();
    IndexInfo index;
    if (ServerLineFiles::readBottomConfig(readAll(sys->getIndexFileName()), index)) sys->setIndexInfo(index);

    const QString working = sys->getServiceFileName();
    const QString fresh = working + QStringLiteral(".download");
    const QString good = lastGoodFolder() + QStringLiteral("station.xml");
    QDirOrQFileHelper::isDirExist(lastGoodFolder());
    QFile::remove(fresh);
    bool ok = false;
    WebBasisAPI::downFile(sys->getConfigFileUrl(), fresh, ok, QStringLiteral("application/json;charset=UTF-8"));
    QVector<LinkModel> lines;
    // An error page or a cut file never becomes the working copy or the backup.
    bool downloaded = ok && ServerLineFiles::readStation(readAll(fresh), lines);
    if (downloaded) {
        downloaded = copyOver(fresh, working);
        if (downloaded) copyOver(working, good);
    } else {
        QV_LOG_WARN("", "SettingController: station.xml download failed or unreadable, last good copy used");
        if (QFile::exists(good)) copyOver(good, working);
    }
    QFile::remove(fresh);
    QVector<LinkModel> stored;
    if (ServerLineFiles::readStation(readAll(working), stored)) sys->setLinkList(stored);
    emit fileDownComplate(downloaded);
}
