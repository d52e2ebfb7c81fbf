// What the trading page costs while the trader only looks: the whole page (the watch list, the
// ticket with its order book, the quote panel with its time-share and deals, the assets and the
// lower tables on the positions tab) of the cash account 13800138000, logged in to the program
// qvbackend run as its own process with the run script's push rates: the user and the quote
// link logged in, the device bound and the trade account logged in through the trade login
// dialog as the trader does it. The page has the area the terminal gives it on a 1920 x 1040
// screen, its repaints paced to frames as the terminal runs. Argument "instrument" puts on the
// ticket 0: 000001.SH (the index the page starts with), 1: 00001.HK (its ladder, time-share and
// deals live). Counters over twenty seconds after five seconds of loading: this process's CPU
// per wall second ("cpu_pct", every thread of the terminal's side, the backend being another
// process), the window's repaints a second ("paints_per_s"), the resident memory's growth
// ("rss_growth_kb") and the order reports and fills the account received ("order_reports",
// "fills"). With "longer_s" above 0 the page runs that many seconds more, for whether its
// memory stays flat as the day's orders grow: "rss_growth_kb_per_min", "cpu_pct_longer",
// "order_reports_per_min" and "fills_per_min" over that time. Argument "orders" is the backend's
// rate of account pushes a second (5 as the run script; 0 shows the page without the day's
// orders growing).

#include "BackendClientSetup.h"

#include <SarvikAppTrading/SarvikAppTrading.h>

#include "AppPositionsWidget.h"
#include "AppStockPanel.h"
#include "AppTablePanel.h"
#include "BindDialog.h"
#include "TradePswDialog.h"
#include "TradingPanel.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/FramePacer.h>
#include <SarvikChartLib/HeapTrimmer.h>
#include <SarvikChartLib/Initialize.h>
#include <SharedGlobals/LTranslater.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The cash account the run script logs in with.
const char* const kPhone = "13800138000";

QApplication& idleApp()
{
    static int argc = 1;
    static char name[] = "SarvikAppTradingIdle_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = [] {
        auto* app = new QApplication(argc, argv);
        // The terminal's look: its Chinese texts and its skin.
        LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/Sim_chinese.ini"));
        Initialize::INITIALIZE(0);
        return app;
    }();
    return *a;
}

// qvbackend with the run script's rates, until the object goes; what it prints (the texted
// codes among it) goes to a file of the folder.
class BackendProcess {
public:
    bool start(const std::string& folder, int ordersPerSecond)
    {
        out = folder + "/backend.txt";
        printed = folder + "/backend.log";
        std::vector<std::string> args{QV_BACKEND_PROGRAM, "--market-open", "--state", folder, "--out", out,
                                      "--rate", "snapshots=200", "--rate", "books=100", "--rate", "deals=100",
                                      "--rate", "bars=20", "--rate", "timeshare=20", "--rate", "lists=20",
                                      "--rate", "orders=" + std::to_string(ordersPerSecond)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int rc = ::posix_spawn(&pid, QV_BACKEND_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return false;
        for (int i = 0; i < 600 && summary().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return !summary().empty();
    }
    ~BackendProcess()
    {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    static std::string read(const std::string& path)
    {
        std::ifstream f(path);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::string summary() const { return read(out); }
    QRegularExpressionMatch match(const QString& pattern) const
    {
        return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(QString::fromStdString(summary()));
    }
    std::string field(const char* pattern) const
    {
        const QRegularExpressionMatch m = match(QString::fromLatin1(pattern));
        return m.hasMatch() ? m.captured(1).toStdString() : std::string();
    }
    // The last verification code texted to the telephone; empty while none was.
    QString textedCode(const QString& phone) const
    {
        QString code;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("^qvbackend: texted code (\\d+) to ") + QRegularExpression::escape(phone) + "$",
                               QRegularExpression::MultilineOption)
                .globalMatch(QString::fromStdString(read(printed)));
        while (it.hasNext()) code = it.next().captured(1);
        return code;
    }

private:
    pid_t pid = -1;
    std::string out;
    std::string printed;
};

double processCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long residentKb()
{
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The event loop as the program runs it: waiting when nothing is due.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& condition, int limitMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TradePswDialog* openLoginDialog(SarvikAppTrading& page)
{
    for (TradePswDialog* d : page.findChildren<TradePswDialog*>())
        if (d->isVisible()) return d;
    return nullptr;
}

// The trade login as the trader does it: the ticket's unlock button, the device bound with the
// texted code, the trade password typed and OK. Empty when the account is logged in, else what
// went wrong.
std::string tradeLogIn(SarvikAppTrading& page, const BackendProcess& backend, const QString& tradePassword)
{
    page.tradingPanel()->unlockButton()->click();
    QPointer<TradePswDialog> dialog = openLoginDialog(page);
    if (!dialog) return "no trade login dialog";
    // The first OK on a device never bound opens the binding; the login takes the next one.
    if (!dialog->deviceBound()) {
        bool bound = false;
        dialog->runBind = [&](BindDialog* bind) {
            bind->show();
            bind->codeButton()->click();
            QString code;
            if (!runUntil([&] { return !(code = backend.textedCode(QString::fromLatin1(kPhone))).isEmpty(); })) return;
            bind->codeEdit()->setText(code);
            bind->bindButton()->click();
            bound = runUntil([&] { return bind->result() == QDialog::Accepted; });
        };
        dialog->passwordEdit()->setText(tradePassword);
        dialog->okButton()->click();
        if (!bound || !dialog) return "the device was not bound";
    }
    dialog->passwordEdit()->setText(tradePassword);
    dialog->okButton()->click();
    if (!runUntil([&] { return LocalMemoryCache::getInstance()->getAccountLoginStatus() && !openLoginDialog(page); }))
        return "the trade account did not log in";
    return std::string();
}

void BM_TradingPageUnderRunScriptPushes(benchmark::State& state)
{
    idleApp();
    const std::string dir = backend_client::makeUserFolder("qv-trading-idle-bench");
    BackendProcess backend;
    if (dir.empty() || !backend.start(dir, int(state.range(2)))) {
        state.SkipWithError("qvbackend did not start");
        return;
    }
    // "demo user: +86 13800138000 / password, trade account 12345678 / trade password"
    const QRegularExpressionMatch user = backend.match(QStringLiteral("^demo user: (\\S+) ") + QLatin1String(kPhone) +
                                                       QStringLiteral(" / ([^,\\n]+), trade account \\S+ / (\\S+)$"));
    if (!user.hasMatch()) {
        state.SkipWithError("the backend names no trade account of the cash user");
        return;
    }
    IWebServices::install(SystemSingleton::getInstance());
    SettingSingleton::getInstance()->Initialize();
    if (!backend_client::configureFrom(dir, backend.field("^config\\.ini: (\\S+)"), backend.field("^authority to trust: (\\S+)"))) {
        state.SkipWithError("the configuration server did not answer");
        return;
    }
    if (UserService::Login(QString::fromLatin1(kPhone), user.captured(2), user.captured(1), 1) != 0) {
        state.SkipWithError("the web login failed");
        return;
    }
    SettingSingleton::getInstance()->InitializeCurrentUserData();
    CommunicationManager& manager = CommunicationManager::getInstance();
    manager.setSessionInfo({"imei-1", "test-key", "42", "1.2.3"});
    std::atomic<bool> loggedIn{false};
    boost::signals2::scoped_connection c = manager.sigStationState.connect([&](int s) {
        if (s == 0) loggedIn = true;
    });
    StockDataCenter* centre = StockDataCenter::getInstance();
    centre->login(backend.field("^quote server: (\\S+)"), kPhone);
    for (int i = 0; i < 300 && !loggedIn; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!loggedIn) {
        state.SkipWithError("the quote link did not log in");
        return;
    }
    centre->downFile(true);
    centre->loginSucess();
    LocalMemoryCache::getInstance()->getOptionStockCache()->loadData();
    LocalMemoryCache::getInstance()->getTargetCache()->loadData();

    // The screen only sizes the page; the information boxes would wait for a click, and any of
    // them here means the login went wrong.
    const SarvikAppTrading::Services saved = SarvikAppTrading::services();
    QStringList informed;
    SarvikAppTrading::services().screenRect = [](const QWidget*) { return QRect(0, 0, 1920, 1040); };
    SarvikAppTrading::services().inform = [&informed](const QString& title, const QString& text) {
        informed << title + QStringLiteral(": ") + text;
    };
    const bool hongKong = state.range(0) != 0;
    const int longerSeconds = int(state.range(1));
    OMSTradeChannel* trades = OMSTradeChannel::getInstance();
    // Counted on the order system's dispatch thread.
    std::atomic<long long> reports{0}, fills{0};
    for (auto _ : state) {
        // Installed before any window, as the terminal starts.
        FramePacer pacer;
        pacer.setUnattendedFrame(FramePacer::kUnattendedFrameMs, FramePacer::kUnattendedAfterMs);
        HeapTrimmer trimmer; // as the terminal runs
        qApp->installEventFilter(&pacer);
        std::string failure;
        {
            SarvikAppTrading page(nullptr, true);
            // The order system is stopped below, once the page is gone, as the tests do.
            page.tradingPanel()->ownsOrderSystem = false;
            // The area the terminal's window leaves the page on that screen.
            page.resize(1920 - 71, 1040 - 87);
            page.show();
            if (!page.waitForChecks(30000)) failure = "the account checks did not end";
            if (failure.empty()) failure = tradeLogIn(page, backend, user.captured(3));
            informed.removeAll(LTranslater::getTranstext(394) + QStringLiteral(": ") +
                               LTranslater::getTranstext(TradePswDialog::kTextDeviceBound));
            if (failure.empty() && !informed.isEmpty()) failure = informed.join(QStringLiteral(" / ")).toStdString();
            if (failure.empty()) {
                page.tablePanel()->setCurrentTab(1);
                if (!runUntil([&] { return page.tablePanel()->positionsPage()->table()->rowCount() > 0; }))
                    failure = "the positions tab lists nothing";
            }
            const QString code = hongKong ? QStringLiteral("00001") : QStringLiteral("000001");
            StockSearch stock = StockSearchCache::getInstance()->quickGet(code, hongKong ? 7 : 5);
            if (failure.empty() && stock.kind == StockSearch::KindNone) failure = "no such instrument";
            if (failure.empty()) {
                // To the ticket, as another page hands it a stock.
                stock.target = 1;
                stock.command = 0;
                FrameManager::getInstance()->FrameManagerSendMessage(stock);
                if (!runUntil([&] { return page.stockPanel()->titleLabel()->text().contains(code); }))
                    failure = "the quote panel does not show the ticket's stock";
            }
            const QMetaObject::Connection r = QObject::connect(trades, &OMSTradeChannel::sigRespEntrustRtn,
                                                               [&reports](TradeEntrustNodeData) { ++reports; });
            const QMetaObject::Connection f = QObject::connect(trades, &OMSTradeChannel::sigRespTradeOver,
                                                               [&fills](TradeOverInfoData) { ++fills; });
            if (failure.empty()) {
                // The first seconds load the chart, the book, the deals and the tables.
                runFor(5000);
                reports = 0;
                fills = 0;
                const long long paintsBefore = pacer.paintsPassed();
                const long rssBefore = residentKb();
                const double cpuBefore = processCpuSeconds();
                QElapsedTimer wall;
                wall.start();
                runFor(20000);
                const double seconds = wall.elapsed() / 1000.0;
                state.counters["cpu_pct"] = 100.0 * (processCpuSeconds() - cpuBefore) / seconds;
                state.counters["paints_per_s"] = double(pacer.paintsPassed() - paintsBefore) / seconds;
                state.counters["rss_growth_kb"] = double(residentKb() - rssBefore);
                state.counters["order_reports"] = double(reports.load());
                state.counters["fills"] = double(fills.load());
                if (longerSeconds > 0) {
                    reports = 0;
                    fills = 0;
                    const long rssLonger = residentKb();
                    const double cpuLonger = processCpuSeconds();
                    wall.restart();
                    runFor(longerSeconds * 1000);
                    const double minutes = wall.elapsed() / 60000.0;
                    state.counters["rss_growth_kb_per_min"] = double(residentKb() - rssLonger) / minutes;
                    state.counters["cpu_pct_longer"] = 100.0 * (processCpuSeconds() - cpuLonger) / (minutes * 60.0);
                    state.counters["order_reports_per_min"] = double(reports.load()) / minutes;
                    state.counters["fills_per_min"] = double(fills.load()) / minutes;
                }
            }
            QObject::disconnect(r);
            QObject::disconnect(f);
            page.SetActivate(false);
        }
        qApp->removeEventFilter(&pacer);
        runFor(500);
        OMSManager::getInstance()->logout();
        OMSManager::getInstance()->stopOMS();
        trades->clearCaches();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        SystemSingleton::getInstance()->setFristLogin(false);
        if (!failure.empty()) state.SkipWithError(failure.c_str());
    }
    SarvikAppTrading::services() = saved;
    // The quote panel's instrument-file refresh runs on the global pool against the centre.
    QThreadPool::globalInstance()->waitForDone();
    c.disconnect();
    centre->logOut();
    manager.waitRetired();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_TradingPageUnderRunScriptPushes)
    ->ArgNames({"instrument", "longer_s", "orders"})
    ->Args({0, 0, 5})
    ->Args({1, 0, 5})
    ->Args({0, 60, 5})
    ->Args({1, 60, 5})
    // Without the account's order pushes: what the page's memory does without the day's orders.
    ->Args({0, 60, 0})
    // Three minutes, each with the terminal's heap trim: the growth that stays.
    ->Args({0, 180, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
