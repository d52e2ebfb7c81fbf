#include "app/StationStartup.h"

#include "app/ConfigFiles.h"
#include "app/CrashHandler.h"
#include "app/CrashReportContext.h"
#include "app/StartupRules.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SarvikBLL.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/LinkModelCache.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/DateTimeClass.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveVersionData.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/TransportCode.h>
#include <SarvikCore/WebBasisSettings.h>
#include <SarvikLoglinDilog/DutyStatement.h>
#include <SarvikLoglinDilog/SarvikLoglinDilog.h>
#include <SarvikLoglinDilog/UPdateInfo.h>
#include <SarvikLoglinDilog/UpdateWidget.h>

#include <PlatformOs/ProcessControl.h>
#include <QV/Base/Common/Log.h>

#include <QDateTime>
#include <QDesktopWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QThread>

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace {

using QV::Base::Common::Log;

void logInfo(const QString& text)
{
    if (Log::isInfoEnabled("")) Log::info("", "main", "int main(int, char**)", __LINE__, text.toStdString());
}

void logWarn(const QString& text)
{
    if (Log::isWarnEnabled("")) Log::warn("", "main", "int main(int, char**)", __LINE__, text.toStdString());
}

void logError(const QString& text)
{
    if (Log::isErrorEnabled("")) Log::error("", "main", "int main(int, char**)", __LINE__, text.toStdString());
}

// Every other terminal of this user that runs this program file, ended one after the other
// with its child processes.
void endOtherInstances()
{
    PlatformOs::ProcessControl& processes = PlatformOs::ProcessControl::system();
    for (int pid : processes.sameProgram(std::string(), false))
        processes.endProcess(pid, std::chrono::seconds(5), true);
}

void applicationFont()
{
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/Fonts/msyh.ttf");
    QFont font;
    const int id = QFileInfo::exists(file) ? QFontDatabase::addApplicationFont(file) : -1;
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    // Without the font file the family the widget library maps to the installed CJK font.
    font.setFamily(families.isEmpty() ? QStringLiteral("Microsoft YaHei") : families.first());
    font.setPixelSize(12);
    font.setBold(false);
    QApplication::setFont(font);
}

bool agreementAccepted()
{
    SettingSingleton* settings = SettingSingleton::getInstance();
    if (!settings->getVersions().contains(QStringLiteral("Beta"), Qt::CaseSensitive)) return true;
    {
        QSettings app(settings->getAppIni(), QSettings::IniFormat);
        if (app.value(QStringLiteral("Statement/isStatement"), false).toBool()) return true;
    }
    DutyStatement statement;
    statement.exec();
    return statement.accepted;
}

void downloadConfiguration()
{
    SystemSingleton* system = SystemSingleton::getInstance();
    const QString backup = QCoreApplication::applicationDirPath() + QStringLiteral("/rwhf/");
    const ConfigFiles::Outcome ini = ConfigFiles::refresh(system->getCurrentConfig_iniUrl(), system->getCurrentConfig_ini(),
                                                          backup, ConfigFiles::webDownload, ConfigFiles::installConfigIni);
    if (ini != ConfigFiles::Outcome::Fresh) logWarn(QStringLiteral("config.ini download failed, last good copy used"));
    system->Initialize();
    const ConfigFiles::Outcome bottom = ConfigFiles::refresh(system->getIndexDownUrl(), system->getIndexFileName(), backup,
                                                             ConfigFiles::webDownload, ConfigFiles::installBottomConfig);
    if (bottom != ConfigFiles::Outcome::Fresh)
        logWarn(QStringLiteral("BottomConfig.xml download failed, last good copy used"));
}

// False when the user closed the offer (the start-up ends).
bool versionCheck()
{
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveVersionData> response;
    UserService::getVersion(response);
    if (transportCode(response) != 0) return true;
    QDateTime& now = DateTimeClass::getInstance().setDateTimeMSecs(static_cast<qint64>(response.header.system_time));
    SystemSingleton::getInstance()->setCurrentDateTime(now);
    if (response.header.response_code != 0) return true;
    const ReceiveVersionData& data = response.data;
    SettingSingleton* settings = SettingSingleton::getInstance();
    StartupRules::Offer offer;
    offer.forceUpdateVersion = data.force_updateversion;
    offer.forceUpdateSymbol = data.force_update_symbol;
    offer.internalVersion = data.internal_version;
    offer.upgradeCycle = data.upgrade_cycle;
    offer.versionName = data.verion_name;
    StartupRules::Postponed postponed;
    {
        QSettings app(settings->getAppIni(), QSettings::IniFormat);
        postponed.version = app.value(QStringLiteral("Update/version")).toString();
        postponed.date = app.value(QStringLiteral("Update/dtime")).toString();
    }
    if (!StartupRules::showOffer(offer, settings->getVersions(), postponed, QDate::currentDate())) return true;
    UPdateInfo info;
    info.forced = data.force_updateversion == 2;
    info.url = data.download_url;
    info.text = data.upgrade_documents;
    info.version = data.verion_name;
    info.checksum = data.apk_md5;
    UpdateWidget dialog(&info);
    if (dialog.exec() == 0) return false;
    QSettings app(settings->getAppIni(), QSettings::IniFormat);
    app.setValue(QStringLiteral("Update/version"), data.verion_name);
    app.setValue(QStringLiteral("Update/dtime"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    return true;
}

void stopLinkCache()
{
    if (LinkModelCache* links = LocalMemoryCache::getInstance()->getLinkCache()) links->stop();
}

} // namespace

void StationStartup::applyDeploymentSettings()
{
    QSettings app(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    const QString base = app.value(QStringLiteral("Config/ConfigIniBaseUrl")).toString();
    if (!base.isEmpty()) SystemSingleton::getInstance()->setConfigIniBaseUrl(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
    const QString ca = app.value(QStringLiteral("Config/ExtraCaFile")).toString();
    if (!ca.isEmpty()) WebBasisSettings::setExtraCaFile(QFile::encodeName(ca).toStdString());
}

int StationStartup::run(int& argc, char** argv, const Hooks& hooks)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "0");
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != 0) {
        logError(QStringLiteral("curl_global_init failed!"));
        return -1;
    }
    auto application = std::make_unique<CustomApplication>(argc, argv);
    application->setSearchPopup(hooks.searchPopup);
    qRegisterMetaType<RwhfInfoData>("RwhfInfoData");
    QScreen* primary = QGuiApplication::primaryScreen();
    applicationFont();
    SarvikBLL::Init();
    Initialize::INITIALIZE(0);
    applyDeploymentSettings();

    const auto word = StartupRules::restartWord(QCoreApplication::arguments());
    const bool languageRestart = word == StartupRules::RestartWord::Language;
    if (word != StartupRules::RestartWord::None) logInfo(QStringLiteral("switch user start"));
    else endOtherInstances();

    auto crash = std::make_unique<CrashReportContext>();
    auto fail = [&](bool stopLinks) {
        SarvikBLL::Uninit();
        if (stopLinks) stopLinkCache();
        curl_global_cleanup();
        crash.reset();
        return -1;
    };
    if (!agreementAccepted()) return fail(false);
    downloadConfiguration();
    if (UserService::GetTerminal(1) != 0) {
        logWarn(QStringLiteral("/TorvexStock/user/reportdeviceinfo falied"));
        return fail(false);
    }
    if (!versionCheck()) return fail(false);

    auto login = std::make_unique<SarvikLoglinDilog>(languageRestart);
    if (primary) {
        const QRect g = primary->geometry();
        const int width = g.right() - g.left() + 1;
        const int height = g.bottom() - g.top() + 1;
        login->move(g.left() + (width - login->width()) / 2, g.top() + (height - login->height()) / 2);
    }
    if (login->exec() != QDialog::Accepted) {
        login.reset();
        return fail(true);
    }

    SystemSingleton* system = SystemSingleton::getInstance();
    system->setMainThreadId(QThread::currentThreadId());
    crash->setLogin(system->getHeader(), system->getHttpHost(), system->getsystem_time(), system->getuser_name(),
                    SettingSingleton::getInstance()->getCurrentUserDir());
    // The exit path marks a switch of user: crashes after it write their dump only.
    CrashHandler::setQuietCheck([] { return SettingSingleton::getInstance()->getSwitchUser(); });

    std::unique_ptr<QWidget> mainWindow(hooks.createMainWindow ? hooks.createMainWindow() : nullptr);
    int code = 0;
    if (mainWindow) {
        application->setMainWindow(mainWindow.get());
        application->setMainWindowReady(true);
        mainWindow->show();
        logInfo(QStringLiteral("main window shown %1 ms after start").arg(sinceStart.elapsed()));
        code = QApplication::exec();
    }
    logInfo(QStringLiteral("event loop ended with %1").arg(code));

    SarvikBLL::Uninit();
    StockDataCenter::getInstance()->logOut();
    stopLinkCache();
    curl_global_cleanup();
    const QString restart = StartupRules::restartArgument(code);
    if (!restart.isEmpty())
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {restart}, QDir::currentPath());
    application->setMainWindowReady(false);
    mainWindow.reset();
    login.reset();
    crash.reset();
    application.reset();
    return code;
}
