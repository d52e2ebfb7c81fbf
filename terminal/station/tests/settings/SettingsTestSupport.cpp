#include "SettingsTestSupport.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/Log.h>

#include <QApplication>
#include <QDesktopServices>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace SettingsTest {

UrlCatcher::UrlCatcher()
{
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UserFolder::SetUp()
{
    std::string pattern = ::testing::TempDir() + "qv-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    if (const char* previous = std::getenv("XDG_CONFIG_HOME")) {
        m_hadConfigHome = true;
        m_previousConfigHome = previous;
    }
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    SettingSingleton* settings = SettingSingleton::getInstance();
    settings->Initialize();
    // The written log configuration is not needed: these tests read no log.
    QV::Base::Common::Log::uninit();

    ReceiveLoginData login;
    login.funds_info.phone_number = QString::fromLatin1(userName);
    SystemSingleton* system = SystemSingleton::getInstance();
    system->setUserInfo(login);
    settings->InitializeCurrentUserData();
    settings->loadLoginData();

    system->setUserAuto(false);
    system->setMessTrade(true);
    system->setSoundTrade(true);
    system->setTradingLockTime(30);
    Utility::setRedisUp(true);
    LTranslater::lg = LTranslater::Chinese;
    ScreensDpi::getInstance().setCurrentIndex(0);
    qApp->setStyleSheet(QString());
}

void UserFolder::TearDown()
{
    qApp->setStyleSheet(QString());
    ScreensDpi::getInstance().setCurrentIndex(0);
    LTranslater::lg = LTranslater::Chinese;
    Utility::setRedisUp(true);
    if (m_hadConfigHome)
        ::setenv("XDG_CONFIG_HOME", m_previousConfigHome.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

QVariant UserFolder::userValue(const QString& key)
{
    return QSettings(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat).value(key);
}

QVariant UserFolder::appValue(const QString& key)
{
    return QSettings(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat).value(key);
}

void UserFolder::setUserValue(const QString& key, const QVariant& value)
{
    QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
    if (value.isValid())
        ini.setValue(key, value);
    else
        ini.remove(key);
    ini.sync();
}

} // namespace SettingsTest
