// The last good copies of the downloaded configuration live with the user's files: an
// installed program's folder is read-only, and several users share it.

#include "../settings/SettingsTestSupport.h"

#include "app/ConfigFiles.h"

#include <SarvikBLL/SettingSingleton.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class ConfigBackupFolder : public SettingsTest::UserFolder {};

TEST_F(ConfigBackupFolder, TheLastGoodCopyGoesToTheUsersRootFolderNotBesideTheProgram)
{
    const QString root = SettingSingleton::getInstance()->getRootDir();
    ASSERT_FALSE(root.isEmpty());
    const QString folder = ConfigFiles::backupFolder();
    EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(root + QStringLiteral("rwhf")));
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/rwhf/config.ini");
    const bool besideBefore = QFileInfo::exists(beside);

    const QString working = root + QStringLiteral("config.ini");
    const auto download = [](const QString&, const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("[Service]\nHttpsHost=https://127.0.0.1:1/\n") > 0;
    };
    const auto install = [](const QString& source, const QString& target) { return ConfigFiles::replaceFile(source, target); };
    EXPECT_EQ(ConfigFiles::refresh(QStringLiteral("https://127.0.0.1:1/pc_config/config.ini"), working, folder, download, install),
              ConfigFiles::Outcome::Fresh);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("config.ini"))));
    EXPECT_EQ(QFileInfo::exists(beside), besideBefore) << "nothing written beside the program";
}

} // namespace
