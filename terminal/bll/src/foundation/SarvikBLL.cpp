#include <SarvikBLL/SarvikBLL.h>

#include <SarvikBLL/GlobalRegister.h>
#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SettingSingleton.h>

#include <QV/Base/Common/Log.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTimeZone>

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
    if (IWebServices* web = IWebServices::instance()) web->loginOut();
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
