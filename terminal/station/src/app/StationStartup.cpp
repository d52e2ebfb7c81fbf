#include "app/StationStartup.h"

#include "app/ConfigFiles.h"
#include "app/CrashHandler.h"
#include "app/CrashReportContext.h"
#include "app/StartupOutageDialog.h"
#include "app/StartupRules.h"
#include "app/TerminationSignals.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SarvikBLL.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SettingsFileCheck.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/LinkModelCache.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/DateTimeClass.h>
#include <SarvikChartLib/FramePacer.h>
#include <SarvikChartLib/HeapTrimmer.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SharedGlobals/ScreensDpi.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveVersionData.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/TransportCode.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>
#include <SarvikLoglinDilog/DutyStatement.h>
#include <SarvikLoglinDilog/LoginWidget.h>
#include <SarvikLoglinDilog/SarvikLoglinDilog.h>
#include <SarvikLoglinDilog/UPdateInfo.h>
#include <SarvikLoglinDilog/UpdateWidget.h>

#include <PlatformOs/ProcessControl.h>
#include <SharedGlobals/LTranslater.h>
#include <QV/Base/Common/Log.h>

#include <QDateTime>
#include <QDesktopWidget>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <QV/Base/Common/WallClock.h>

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

// Named once each: a settings file kept aside as damaged, a folder where nothing can be saved
// or logged.
void tellSettingsProblems()
{
    for (const QString& text : SettingsFileCheck::takeUntoldTexts()) {
        logWarn(text);
        showInfo(LTranslater::getTranstext(394), text, ScreensDpi::getInstance().getFontsize(), true, true, nullptr);
    }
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
    const QString backup = ConfigFiles::backupFolder();
    const ConfigFiles::Outcome ini = ConfigFiles::refresh(system->getCurrentConfig_iniUrl(), system->getCurrentConfig_ini(),
                                                          backup, ConfigFiles::webDownload, ConfigFiles::installConfigIni);
    if (ini != ConfigFiles::Outcome::Fresh) logWarn(QStringLiteral("config.ini download failed, last good copy used"));
    system->Initialize();
    // The service that just failed would keep the start-up waiting once more: the last good
    // copy serves at once.
    auto download = ini == ConfigFiles::Outcome::Fresh ? ConfigFiles::Download(ConfigFiles::webDownload)
                                                        : ConfigFiles::Download([](const QString&, const QString&) { return false; });
    const ConfigFiles::Outcome bottom = ConfigFiles::refresh(system->getIndexDownUrl(), system->getIndexFileName(), backup,
                                                             download, ConfigFiles::installBottomConfig);
    if (bottom != ConfigFiles::Outcome::Fresh)
        logWarn(QStringLiteral("BottomConfig.xml download failed, last good copy used"));
}

// One try at the services the start-up needs: the configuration files (a failed download
// falls back to the last good copy) and the device report. Empty when the report was taken,
// else what failed in the user's words. On the calling thread, whose web connections are its
// own.
QString reachServices()
{
    downloadConfiguration();
    const int code = UserService::GetTerminal(1);
    if (code == 0) return QString();
    logWarn(QStringLiteral("/TorvexStock/user/reportdeviceinfo falied"));
    return StartupRules::reachFailureText(WebBasisAPI::lastPostError(), code);
}

// The start-up's own limits while it cannot tell whether the services are there: a frozen
// server shows the outage window after seconds, not after the calls' usual minute.
class StartupLimits {
public:
    StartupLimits() : m_kept(WebBasisSettings::limits())
    {
        WebBasisSettings::Limits quick = m_kept;
        quick.postConnectTimeoutMs = std::min<long>(quick.postConnectTimeoutMs, kLimitMs);
        quick.postTotalTimeoutMs = std::min<long>(quick.postTotalTimeoutMs, kLimitMs);
        quick.lowSpeedTimeS = std::min<long>(quick.lowSpeedTimeS, kLimitMs / 1000);
        quick.downloadConnectTimeoutMs = std::min<long>(quick.downloadConnectTimeoutMs, kLimitMs);
        quick.downloadTotalTimeoutMs = std::min<long>(quick.downloadTotalTimeoutMs, kLimitMs);
        WebBasisSettings::setLimits(quick);
    }
    ~StartupLimits() { WebBasisSettings::setLimits(m_kept); }
    StartupLimits(const StartupLimits&) = delete;
    StartupLimits& operator=(const StartupLimits&) = delete;

    static constexpr long kLimitMs = 5000;

private:
    WebBasisSettings::Limits m_kept;
};

// The server's clock as the version check read it, carried on by the steady clock (the crash
// report of a later crash is dated on the server's clock).
struct ServerClock {
    qint64 ms = 0;
    QElapsedTimer since;

    // Milliseconds since the epoch on the server's clock; 0 when the server never told it.
    qint64 now() const { return ms > 0 && since.isValid() ? ms + since.elapsed() : 0; }
};

// The version check's answer, asked for by the start-up's try (off the GUI thread, so a
// server that holds it keeps the outage window live) and judged on the GUI thread once the
// try has ended.
struct VersionAnswer {
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveVersionData> response;
    QElapsedTimer since; // from the moment the answer came
};

// After a good try: asks for the latest version within the try's limits. A failed request
// only skips the offer; it is no failure of the try.
void askVersion(VersionAnswer& answer)
{
    answer.response = ResponseJsonTemplate<ReceiveNomalHeader, ReceiveVersionData>();
    UserService::getVersion(answer.response);
    answer.since.start();
}

// False when the user closed the offer (the start-up ends).
bool versionCheck(const VersionAnswer& answer, ServerClock& serverClock)
{
    const ResponseJsonTemplate<ReceiveNomalHeader, ReceiveVersionData>& response = answer.response;
    if (transportCode(response) != 0) return true;
    if (response.header.system_time > 0 && response.header.system_time < 9.2e18) {
        serverClock.ms = static_cast<qint64>(response.header.system_time);
        serverClock.since = answer.since;
    }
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
    if (!StartupRules::showOffer(offer, settings->getVersions(), postponed, QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date())) return true;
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
    app.setValue(QStringLiteral("Update/dtime"), QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date().toString(QStringLiteral("yyyy-MM-dd")));
    return true;
}

void stopLinkCache()
{
    if (LinkModelCache* links = LocalMemoryCache::getInstance()->getLinkCache()) links->stop();
}

// A share of the common library's logging (it is reference-counted). The business library's end
// logs out of the web services after letting go of its own share, and the windows and the
// application object go after it: this share keeps the logging up until the run is over.
class LoggingShare {
public:
    explicit LoggingShare(const QString& configuration)
    {
        QV::Base::Common::commonLibInit(QFile::encodeName(configuration).constData());
    }
    ~LoggingShare() { QV::Base::Common::commonLibUninit(); }
    LoggingShare(const LoggingShare&) = delete;
    LoggingShare& operator=(const LoggingShare&) = delete;
};

} // namespace

QString StationStartup::installationSettings()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/deployment.ini");
}

void StationStartup::applyDeploymentSettings()
{
    QSettings app(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    // What the application file lost (damaged, removed) comes from the installation's own.
    const QSettings installed(installationSettings(), QSettings::IniFormat);
    auto value = [&](const QString& key) {
        const QString v = app.value(key).toString();
        return v.isEmpty() ? installed.value(key).toString() : v;
    };
    const QString base = value(QStringLiteral("Config/ConfigIniBaseUrl"));
    if (!base.isEmpty()) SystemSingleton::getInstance()->setConfigIniBaseUrl(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
    const QString ca = value(QStringLiteral("Config/ExtraCaFile"));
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
    std::optional<LoggingShare> logging; // let go after everything below
    auto application = std::make_unique<CustomApplication>(argc, argv);
    application->setSearchPopup(hooks.searchPopup);
    // Pushes ask for repaints far more often than a screen can show them: windows paint at
    // most once a frame, and less often while nobody works in the terminal.
    FramePacer framePacer;
    framePacer.setUnattendedFrame(FramePacer::kUnattendedFrameMs, FramePacer::kUnattendedAfterMs);
    application->installEventFilter(&framePacer);
    HeapTrimmer heapTrimmer; // the resident size follows what the program holds, all day
    // SIGTERM and SIGHUP (the session ends, `kill`) close the program as its close buttons do:
    // the main window closes and the loop ends with 0; before it, the open start-up dialog is
    // closed and the start-up ends. Either way the exit path below runs.
    TerminationSignals termination;
    bool terminating = false;
    QPointer<QWidget> runningWindow;
    QObject::connect(&termination, &TerminationSignals::requested, [&](int signal) {
        logInfo(QStringLiteral("signal %1: closing").arg(signal));
        terminating = true;
        if (runningWindow) {
            runningWindow->close();
            QCoreApplication::exit(0);
            return;
        }
        // The start-up's first try has no window yet while it may still end at once.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget);
                dialog && (dialog->isVisible() || qobject_cast<StartupOutageDialog*>(dialog)))
                dialog->reject();
    });
    qRegisterMetaType<RwhfInfoData>("RwhfInfoData");
    QScreen* primary = QGuiApplication::primaryScreen();
    applicationFont();
    SarvikBLL::Init();
    // The file the business library configured the logging with (a share of it, no new set-up).
    logging.emplace(SettingSingleton::getInstance()->getRootDir() + QStringLiteral("config.xml"));
    Initialize::INITIALIZE(0);
    applyDeploymentSettings();
    tellSettingsProblems();

    const auto word = StartupRules::restartWord(QCoreApplication::arguments());
    const bool languageRestart = word == StartupRules::RestartWord::Language;
    if (word != StartupRules::RestartWord::None) logInfo(QStringLiteral("switch user start"));
    else endOtherInstances();

    auto crash = std::make_unique<CrashReportContext>();
    // Everything that may still log goes before the business library's end.
    auto fail = [&](bool stopLinks) {
        logInfo(QStringLiteral("start-up ended with -1"));
        SarvikBLL::endWebSession();
        if (stopLinks) stopLinkCache();
        SarvikBLL::Uninit();
        curl_global_cleanup();
        crash.reset();
        return -1;
    };
    if (!agreementAccepted()) return fail(false);
    auto version = std::make_shared<VersionAnswer>();
    {
        // The first try at the services, with the version check after a good one, shows its
        // window at once unless they answer at once; down or frozen services: the window says
        // what failed and the start-up goes on once they answer; only Exit ends it, giving up
        // a try under way.
        StartupLimits limits;
        StartupOutageDialog outage(QString(), [version] {
            const QString failure = reachServices();
            if (failure.isEmpty()) askVersion(*version);
            return failure;
        }, StartupOutageDialog::kRetryMs);
        outage.setAbort([] { WebBasisAPI::abandonTransfers(); });
        if (primary) outage.move(primary->geometry().center() - outage.rect().center());
        // exec returns once a try under way has ended: the end below never meets it.
        if (outage.exec() != QDialog::Accepted || terminating) return fail(false);
    }
    ServerClock serverClock;
    if (!versionCheck(*version, serverClock)) return fail(false);

    auto login = std::make_unique<SarvikLoglinDilog>(languageRestart);
    // Switching user must reach the form, not log the same account in again.
    if (word == StartupRules::RestartWord::SwitchUser) login->loginPage()->holdAutoLogin();
    if (primary) {
        const QRect g = primary->geometry();
        const int width = g.right() - g.left() + 1;
        const int height = g.bottom() - g.top() + 1;
        login->move(g.left() + (width - login->width()) / 2, g.top() + (height - login->height()) / 2);
    }
    if (login->exec() != QDialog::Accepted || terminating) {
        // A login still waiting on the server is given up, not waited out by the dialog's end.
        SarvikBLL::endWebSession();
        login.reset();
        return fail(true);
    }

    // The user's own files were read at the login.
    tellSettingsProblems();
    SystemSingleton* system = SystemSingleton::getInstance();
    system->setMainThreadId(QThread::currentThreadId());
    crash->setLogin(system->getHeader(), system->getHttpHost(), serverClock.now(), system->getuser_name(),
                    SettingSingleton::getInstance()->getCurrentUserDir());
    // The exit path marks a switch of user: crashes after it write their dump only.
    CrashHandler::setQuietCheck([] { return SettingSingleton::getInstance()->getSwitchUser(); });

    std::unique_ptr<QWidget> mainWindow(hooks.createMainWindow ? hooks.createMainWindow() : nullptr);
    int code = 0;
    if (mainWindow) {
        application->setMainWindow(mainWindow.get());
        // Built in this turn of the event loop, shown (styled, laid out, painted) in the next:
        // two short stalls rather than one long one. A timer rather than a posted call, so
        // that what already waits in the loop comes first.
        QWidget* window = mainWindow.get();
        QTimer::singleShot(1, window, [&application, window, &sinceStart] {
            application->setMainWindowReady(true);
            window->show();
            logInfo(QStringLiteral("main window shown %1 ms after start").arg(sinceStart.elapsed()));
        });
        runningWindow = mainWindow.get();
        code = QApplication::exec();
        runningWindow = nullptr;
    }
    logInfo(QStringLiteral("event loop ended with %1").arg(code));
    // The logout within its own short limit, then every web call still waiting on a server is
    // given up: the pages' pools and threads below end without waiting for one.
    SarvikBLL::endWebSession();

    StockDataCenter::getInstance()->logOut();
    stopLinkCache();
    application->setMainWindowReady(false);
    mainWindow.reset();
    login.reset();
    // The web session ended above; the logging stays up through this share until the end.
    SarvikBLL::Uninit();
    curl_global_cleanup();
    // Before the new copy starts: the context files it writes have the same names.
    crash.reset();
    const QString restart = StartupRules::restartArgument(code);
    if (!restart.isEmpty())
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {restart}, QDir::currentPath());
    application.reset();
    return code;
}
