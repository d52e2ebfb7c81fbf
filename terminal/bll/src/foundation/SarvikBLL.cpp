#include <SarvikBLL/SarvikBLL.h>

#include <SarvikBLL/GlobalRegister.h>
#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SettingSingleton.h>

#include <QV/Base/Common/Log.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTimeZone>

#include <algorithm>
#include <thread>

namespace SarvikBLL {

void Init()
{
    GlobalRegister::TypeRegister();
    LocalMemoryCache::getInstance()->startOptionStockThread();
    SettingSingleton::getInstance()->Initialize();
    reLoadTranster();
}

void Uninit()
{
    QV::Base::Common::commonLibUninit();
    logOutWithin(kEndLogoutLimitMs);
}

void endWebSession()
{
    logOutWithin(kEndLogoutLimitMs);
    WebBasisAPI::abandonTransfers();
}

void logOutWithin(int limitMs)
{
    IWebServices* web = IWebServices::instance();
    // Given up already: the logout was the last call sent.
    if (!web || WebBasisAPI::transfersAbandoned()) return;
    // A kept connection keeps the limits it was made with: a thread of its own makes a new one.
    const WebBasisSettings::Limits kept = WebBasisSettings::limits();
    WebBasisSettings::Limits bounded = kept;
    bounded.postConnectTimeoutMs = std::min<long>(kept.postConnectTimeoutMs, limitMs);
    bounded.postTotalTimeoutMs = std::min<long>(kept.postTotalTimeoutMs, limitMs);
    WebBasisSettings::setLimits(bounded);
    std::thread([web] { web->loginOut(); }).join();
    WebBasisSettings::setLimits(kept);
}

void reLoadTranster()
{
    QSettings settings(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Language"));
    int language = 0;
    if (settings.contains(QStringLiteral("lan"))) {
        language = settings.value(QStringLiteral("lan")).toInt();
    } else {
        language = QLocale::system().language() == QLocale::English ? 1 : 0;
        settings.setValue(QStringLiteral("lan"), language);
    }
    settings.endGroup();
    settings.sync();

    if (QTimeZone::systemTimeZone().country() == QLocale::UnitedStates) LTranslater::tz = LTranslater::UnitedStates;
    LTranslater::lg = static_cast<LTranslater::Language>(language);
    const QString file = language == 1 ? QStringLiteral("English.ini") : QStringLiteral("Sim_chinese.ini");
    LTranslater::loadFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Language/") + file);
}

} // namespace SarvikBLL
