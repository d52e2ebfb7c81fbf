// Damaged settings files at start-up: the application file's deployment settings fall back to
// the installation's copy, and a user's files are kept aside and named once.
#include "SettingsTestSupport.h"

#include "app/StationStartup.h"

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SettingsFileCheck.h>
#include <SarvikBLL/SystemSingleton.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

namespace {

class DamagedSettingsTest : public SettingsTest::UserFolder {
protected:
    void TearDown() override
    {
        QFile::remove(StationStartup::installationSettings());
        SystemSingleton::getInstance()->setConfigIniBaseUrl(QString());
        SettingsTest::UserFolder::TearDown();
    }
    static void garble(const QString& path)
    {
        QByteArray bytes(2048, '\0');
        QRandomGenerator generator(7);
        for (char& c : bytes) c = char(generator.bounded(256));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

} // namespace

TEST_F(DamagedSettingsTest, AGarbledApplicationFileLeavesTheInstallationsConfigurationAddress)
{
    SettingSingleton* settings = SettingSingleton::getInstance();
    {
        QSettings installed(StationStartup::installationSettings(), QSettings::IniFormat);
        installed.setValue(QStringLiteral("Config/ConfigIniBaseUrl"), QStringLiteral("https://127.0.0.1:1/config"));
    }
    SettingsFileCheck::takeUntold();
    garble(settings->getAppIni());
    settings->Initialize();
    const QStringList told = SettingsFileCheck::takeUntold();
    ASSERT_EQ(told.size(), 1) << told.join(" / ").toStdString();
    EXPECT_EQ(told.first(), settings->getAppIni() + QStringLiteral(" -> ") + settings->getAppIni() + QStringLiteral(".damaged"));
    EXPECT_TRUE(QFile::exists(settings->getAppIni() + QStringLiteral(".damaged")));
    StationStartup::applyDeploymentSettings();
    EXPECT_EQ(SystemSingleton::getInstance()->getCurrentConfig_iniUrl(), QStringLiteral("https://127.0.0.1:1/config/config.ini"));
    // Read again, the file is whole: nothing more to tell.
    settings->Initialize();
    EXPECT_TRUE(SettingsFileCheck::takeUntold().isEmpty());

    // The application file's own address comes first.
    QSettings(settings->getAppIni(), QSettings::IniFormat)
        .setValue(QStringLiteral("Config/ConfigIniBaseUrl"), QStringLiteral("https://127.0.0.1:2/own/"));
    StationStartup::applyDeploymentSettings();
    EXPECT_EQ(SystemSingleton::getInstance()->getCurrentConfig_iniUrl(), QStringLiteral("https://127.0.0.1:2/own/config.ini"));
}

TEST_F(DamagedSettingsTest, AUsersGarbledFilesAreKeptAsideAndNamedOnce)
{
    SettingSingleton* settings = SettingSingleton::getInstance();
    SettingsFileCheck::takeUntold();
    for (const QString& path : {settings->getCurrentUserIni(), settings->getPositionIni()}) garble(path);
    settings->InitializeCurrentUserData();
    const QStringList told = SettingsFileCheck::takeUntold();
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told.at(0).contains(settings->getCurrentUserIni() + QStringLiteral(".damaged"))) << told.at(0).toStdString();
    EXPECT_TRUE(told.at(1).contains(settings->getPositionIni() + QStringLiteral(".damaged"))) << told.at(1).toStdString();
    settings->InitializeCurrentUserData();
    EXPECT_TRUE(SettingsFileCheck::takeUntold().isEmpty());
}
