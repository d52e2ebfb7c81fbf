// What the watch-list page costs while the trader only looks: the whole page (the watch list,
// the day K-line, the order book and the deal list) logged in as the user with the 500-stock
// watch list to the program qvbackend, run as its own process with the run script's push rates,
// shown at 1920 x 1040 for twenty seconds. Argument 1 paces the window's repaints to frames
// as the terminal does, 0 paints every request. Counters: this process's CPU per wall second
// ("cpu_pct", every thread of the terminal's side, the backend being another process), the
// window's repaints a second ("paints_per_s") and the resident memory's growth over the
// run after the first seconds ("rss_growth_kb").

#include "BackendClientSetup.h"

#include <SarvikSignalStock/SarvikSignalStock.h>

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/FramePacer.h>
#include <SarvikChartLib/HeapTrimmer.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace {

QApplication& idleApp()
{
    static int argc = 1;
    static char name[] = "SarvikSignalStockIdle_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// qvbackend with the run script's rates, until the object goes.
class BackendProcess {
public:
    bool start(const std::string& folder)
    {
        out = folder + "/backend.txt";
        std::vector<std::string> args{QV_BACKEND_PROGRAM, "--market-open", "--state", folder, "--out", out,
                                      "--rate", "snapshots=200", "--rate", "books=100", "--rate", "deals=100",
                                      "--rate", "bars=20", "--rate", "timeshare=20", "--rate", "lists=20",
                                      "--rate", "orders=5"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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
    std::string summary() const
    {
        std::ifstream f(out);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::string field(const char* pattern) const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::MultilineOption)
                .match(QString::fromStdString(summary()));
        return m.hasMatch() ? m.captured(1).toStdString() : std::string();
    }

private:
    pid_t pid = -1;
    std::string out;
};

class PaintCount : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::UpdateRequest && o == window) ++requests;
        return false;
    }
    QObject* window = nullptr;
    long long requests = 0;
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

void BM_WatchPageUnderRunScriptPushes(benchmark::State& state)
{
    idleApp();
    const std::string dir = backend_client::makeUserFolder("qv-watch-idle-bench");
    BackendProcess backend;
    if (dir.empty() || !backend.start(dir)) {
        state.SkipWithError("qvbackend did not start");
        return;
    }
    IWebServices::install(SystemSingleton::getInstance());
    SettingSingleton::getInstance()->Initialize();
    if (!backend_client::configureFrom(dir, backend.field("^config\\.ini: (\\S+)"), backend.field("^authority to trust: (\\S+)"))) {
        state.SkipWithError("the configuration server did not answer");
        return;
    }
    if (UserService::Login(QStringLiteral("13600136000"), QStringLiteral("Watch500"), QStringLiteral("+86"), 1) != 0) {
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
    centre->login(backend.field("^quote server: (\\S+)"), "13600136000");
    for (int i = 0; i < 300 && !loggedIn; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!loggedIn) {
        state.SkipWithError("the quote link did not log in");
        return;
    }
    centre->downFile(true);
    centre->loginSucess();
    LocalMemoryCache::getInstance()->getOptionStockCache()->loadData();
    LocalMemoryCache::getInstance()->getTargetCache()->loadData();

    const bool paced = state.range(0) != 0;
    for (auto _ : state) {
        FramePacer pacer;
        pacer.setUnattendedFrame(FramePacer::kUnattendedFrameMs, FramePacer::kUnattendedAfterMs);
        HeapTrimmer trimmer; // as the terminal runs
        if (paced) qApp->installEventFilter(&pacer);
        {
            SarvikSignalStock page(nullptr, true);
            page.resize(1920, 1040);
            page.show();
            StockSearch stock = StockSearchCache::getInstance()->quickGet(QStringLiteral("000076"), 6);
            stock.target = 1;
            stock.command = 0;
            FrameManager::getInstance()->FrameManagerSendMessage(stock);
            PaintCount paints;
            paints.window = page.window();
            // The first seconds load the page, its bars and its lists.
            runFor(5000);
            qApp->installEventFilter(&paints);
            const long long paintsBefore = pacer.paintsPassed(); // those of the load are not counted
            const long rssBefore = residentKb();
            const double cpuBefore = processCpuSeconds();
            QElapsedTimer wall;
            wall.start();
            runFor(20000);
            const double seconds = wall.elapsed() / 1000.0;
            state.counters["cpu_pct"] = 100.0 * (processCpuSeconds() - cpuBefore) / seconds;
            state.counters["paints_per_s"] = double(paced ? pacer.paintsPassed() - paintsBefore : paints.requests) / seconds;
            state.counters["rss_growth_kb"] = double(residentKb() - rssBefore);
            qApp->removeEventFilter(&paints);
            page.SetActivate(false);
        }
        if (paced) qApp->removeEventFilter(&pacer);
        runFor(500);
    }
    c.disconnect();
    centre->logOut();
    manager.waitRetired();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_WatchPageUnderRunScriptPushes)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
