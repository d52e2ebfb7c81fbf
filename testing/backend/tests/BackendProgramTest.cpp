// The program qvbackend as a terminal's user starts it: its options, its refusals, and what
// a running terminal needs when the backend is killed and started again.
#include "BackendClientSetup.h"

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/WebCall.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/RequestJsonTemplate.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/SendCrashData.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>

#include <PlatformOs/DeviceIdentity.h>

#include <QV/Testing/ServerClock.h>
#include <QV/Testing/Universe.h>

#include <QHash>
#include <QString>

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QV/Base/Common/WallClock.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

std::string progReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string progValueOf(const std::string& text, const std::string& label)
{
    return backend_client::valueOf(text, label);
}

// One run of the program, its output and errors going to files of the test's folder.
struct ProgRun {
    pid_t pid = -1;
    std::string out;
    std::string err;
    int status = -1;

    bool exited(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid > 0) {
            int s = 0;
            if (::waitpid(pid, &s, WNOHANG) == pid) {
                status = s;
                pid = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    // The summary is complete once the last demo user is printed.
    bool summaryPrinted()
    {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (progReadFile(out).find("13900139000") != std::string::npos) return true;
            if (exited(0ms)) return false;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    void stop(int signal)
    {
        if (pid <= 0) return;
        ::kill(pid, signal);
        if (!exited(60s)) {
            ::kill(pid, SIGKILL);
            exited(60s);
        }
    }
    ~ProgRun() { stop(SIGKILL); }
};

class BackendProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = backend_client::makeUserFolder("qv-backend-program");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // `environment`: further NAME=VALUE entries for the program.
    std::unique_ptr<ProgRun> start(const std::vector<std::string>& options, const std::vector<std::string>& environment = {})
    {
        auto run = std::make_unique<ProgRun>();
        const std::string tag = std::to_string(++runs);
        run->out = dir + "/out" + tag + ".txt";
        run->err = dir + "/err" + tag + ".txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, run->out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, run->err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> args{QV_BACKEND_PROGRAM};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env(environment);
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& own : environment)
                replaced = replaced || entry.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0;
            if (!replaced) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int rc = ::posix_spawn(&run->pid, QV_BACKEND_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) run->pid = -1;
        return run;
    }

    // What the start-up sequence does with the configuration server: fetch "config.ini" over
    // HTTPS trusting the given authority and read it. False when the download fails.
    bool configureFrom(const std::string& configUrl, const std::string& ca)
    {
        return backend_client::configureFrom(dir, configUrl, ca);
    }

    bool loginFrom(const std::string& summary, const std::string& ca)
    {
        return configureFrom(progValueOf(summary, "config.ini: "), ca) &&
               UserService::Login("13800138000", "Demo1234", "+86", 1) == 0;
    }

    std::string dir;
    int runs = 0;
};

} // namespace

TEST_F(BackendProgram, HelpListsEveryOptionWithItsDefault)
{
    auto run = start({"--help"});
    ASSERT_TRUE(run->exited(60s));
    EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0);
    const std::string help = progReadFile(run->out);
    // Option, and a word its line must hold (the default or a value it names).
    const std::vector<std::pair<std::string, std::string>> options = {
        {"--out", "[default: "},          {"--state", "[default: "},      {"--https-port", "[default: 0"},
        {"--http-port", "[default: 0"},   {"--quote-port", "[default: 0"}, {"--oms-port", "[default: 0"},
        {"--trading-day", "[default: "},  {"--market-open", "[default: off"}, {"--clock", "[default: "},
        {"--freeze-clock", "[default: "}, {"--phase", "after"},           {"--phase", "preopen"},
        {"--rate", "snapshots=10"},       {"--rate", "timeshare"},         {"--rate", "orders"},
        // What the order pushes may touch.
        {"--rate", "backend's own orders only"}, {"--rate", "never beyond its holding"},
        {"--rate", "nor its buys beyond its cash"},
        // What each holds still: the pushes, and the market with the clock.
        {"--rate", "all=0 stops every push"}, {"--rate", "the market still moves on with the clock"},
        {"--rate", "only --freeze-clock holds the prices still"}, {"--freeze-clock", "and with it the market"},
        {"--freeze-clock", "with --rate all=0 as well, a still market"},
        {"--orders", "[default: 1000"},   {"--deals", "[default: 1000"},   {"--fault", "hold="},
        {"--fault", "error="},            {"--fault", "oms-error="},       {"--fault", "logout="},
        // The message ids a rejection test needs: order entry, change, cancel.
        {"--fault", "entry 0x100004"},    {"--fault", "change 0x100006"}, {"--fault", "cancel 0x100008"},
    };
    for (const auto& [name, word] : options) {
        const size_t at = help.find("  " + name + " ");
        ASSERT_NE(at, std::string::npos) << name << "\n" << help;
        const std::string line = help.substr(at, help.find('\n', at) - at);
        EXPECT_NE(line.find(word), std::string::npos) << name << ": " << line;
    }
}

TEST_F(BackendProgram, BadInputPrintsTheUsageAndExitsWith2)
{
    // Arguments, what is wrong with them.
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
        {{"--bogus"}, "unknown option"},
        {{"8080"}, "a bare word"},
        {{"--quote-port"}, "missing value"},
        {{"--https-port", "70000"}, "port out of range"},
        {{"--rate", "snapshots=1001"}, "rate above 1,000"},
        {{"--rate", "books=-1"}, "negative rate"},
        {{"--rate", "wind=10"}, "unknown push kind"},
        {{"--phase", "us=lunchtime"}, "unknown phase"},
        {{"--phase", "mars=after"}, "unknown market"},
        {{"--fault", "flood=/x:1"}, "unknown fault"},
        {{"--fault", "hold=/TorvexStock/stock/getStockKLine:soon"}, "hold without a time"},
        {{"--fault", "error=/TorvexStock/stock/getStockKLine"}, "error without an id"},
        {{"--fault", "oms-error=order:3006"}, "order-system request no number"},
        {{"--fault", "oms-error=0x:3006"}, "order-system request hexadecimal without digits"},
        {{"--fault", "oms-error=0x10000g:3006"}, "order-system request not hexadecimal"},
        {{"--fault", "oms-error=0x80000000:3006"}, "order-system request above 32 bits signed"},
        {{"--fault", "logout=-5"}, "negative logout time"},
        {{"--clock", "yesterday"}, "clock no time"},
        {{"--clock", "2026-13-01T09:30:00Z"}, "clock month 13"},
        {{"--clock", "2026-02-29T09:30:00+08:00"}, "clock day not in the year"},
        {{"--clock", "2026-12-18T09:30:00+0800x"}, "clock trailing text"},
        {{"--orders", "-1"}, "negative seeded orders"},
        {{"--orders", "5001"}, "more seeded orders than a day holds"},
        {{"--deals", "8001"}, "more seeded deals than a day holds"},
        {{"--state", ""}, "empty state folder"},
    };
    // All at once: each refusal comes before any server starts.
    std::vector<std::unique_ptr<ProgRun>> runs;
    for (const auto& c : cases) runs.push_back(start(c.first));
    for (size_t i = 0; i < cases.size(); ++i) {
        const char* const what = cases[i].second;
        ProgRun* const run = runs[i].get();
        ASSERT_TRUE(run->exited(120s)) << what;
        EXPECT_TRUE(WIFEXITED(run->status)) << what;
        EXPECT_EQ(WEXITSTATUS(run->status), 2) << what;
        EXPECT_NE(progReadFile(run->err).find("usage: qvbackend"), std::string::npos) << what;
        EXPECT_EQ(progReadFile(run->out), "") << what;
    }
}

// Every accepted form of --clock sets the same instant (shown in the summary, UTC).
TEST_F(BackendProgram, EachClockFormSetsTheServerClock)
{
    // --clock value, the instant it names.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1797557460500", "2026-12-18T01:31:00.500Z"},
        {"2026-12-18T09:31:00.5+08:00", "2026-12-18T01:31:00.500Z"},
        {"2026-12-17 20:31:00-0500", "2026-12-18T01:31:00.000Z"},
        {"2026-12-18T01:31Z", "2026-12-18T01:31:00.000Z"},
        {"2024-02-29T23:59:59", "2024-02-29T23:59:59.000Z"},
    };
    std::vector<std::unique_ptr<ProgRun>> runs;
    for (const auto& c : cases) runs.push_back(start({"--clock", c.first, "--freeze-clock"}));
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(runs[i]->summaryPrinted()) << cases[i].first << "\n" << progReadFile(runs[i]->err);
        const std::string line = progValueOf(progReadFile(runs[i]->out), "server clock: ");
        EXPECT_EQ(line.substr(0, line.find(' ')), cases[i].second) << cases[i].first;
        EXPECT_NE(line.find("frozen"), std::string::npos) << line;
        runs[i]->stop(SIGTERM);
    }
}

// QV_CLOCK moves the program's wall clock to its moment, from which it runs on: the summary's
// clock, the phases and the files' trading day are that moment's; --clock still wins over it;
// a setting that names no moment stops the program rather than run it at the real hour.
TEST_F(BackendProgram, TheRunsClockSettingMovesTheWallClock)
{
    struct Case {
        std::string setting;
        std::vector<std::string> options;
        std::string clock;     // the summary's instant, to the minute
        std::string mainland;  // the mainland's phase
        std::string day;       // the files' trading day
    };
    const std::vector<Case> cases = {
        {"2026-12-30T00:30:00+08:00", {}, "2026-12-29T16:30", "closed", "20261230"},
        {"2026-12-30T10:05:00+08:00", {}, "2026-12-30T02:05", "continuous", "20261230"},
        {"2027-01-02T12:00:00+08:00", {}, "2027-01-02T04:00", "closed", "20270102"},
        {"1798593600000", {}, "2026-12-30T01:20", "preopen", "20261230"},
        {"2027-01-02T12:00:00+08:00", {"--clock", "2026-12-30T05:00:00Z"}, "2026-12-30T05:00", "continuous", "20261230"},
    };
    std::vector<std::unique_ptr<ProgRun>> runs;
    for (const Case& c : cases) runs.push_back(start(c.options, {"QV_CLOCK=" + c.setting}));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.setting);
        ASSERT_TRUE(runs[i]->summaryPrinted()) << progReadFile(runs[i]->err);
        const std::string summary = progReadFile(runs[i]->out);
        const std::string line = progValueOf(summary, "server clock: ");
        EXPECT_EQ(line.substr(0, 16), c.clock) << line;
        EXPECT_EQ(line.find("from QV_CLOCK") != std::string::npos, c.options.empty()) << line;
        EXPECT_EQ(progValueOf(summary, "phase mainland: "), c.mainland);
        EXPECT_EQ(progValueOf(summary, "trading day: "), c.day);
        runs[i]->stop(SIGTERM);
    }
    auto bad = start({}, {"QV_CLOCK=half past nine"});
    ASSERT_TRUE(bad->exited(60s));
    EXPECT_FALSE(WIFEXITED(bad->status) && WEXITSTATUS(bad->status) == 0);
    EXPECT_NE(progReadFile(bad->err).find("QV_CLOCK=\"half past nine\" names no moment"), std::string::npos)
        << progReadFile(bad->err);
    EXPECT_EQ(progReadFile(bad->out), "");
}

// An error id given for one request kind reaches the client on that request only.
TEST_F(BackendProgram, AnErrorFaultReachesItsRequestOnly)
{
    auto run = start({"--market-open", "--fault", "error=/TorvexStock/stock/getStockTimeStatus:3006"});
    ASSERT_TRUE(run->summaryPrinted()) << progReadFile(run->err);
    const std::string summary = progReadFile(run->out);
    ASSERT_TRUE(loginFrom(summary, progValueOf(summary, "authority to trust: ")));
    // Market states (status bar): the call fails, so nothing is filled in.
    QHash<int, QString> states;
    states[7] = "before";
    AccountService::getExchangeState(states);
    EXPECT_TRUE(states.isEmpty());
    run->stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0);
}

// An order-system fault names its request in decimal or in hexadecimal, as the protocol's
// tables write message ids; the summary says which request answers with the error.
TEST_F(BackendProgram, AnOrderSystemFaultTakesItsRequestInHexadecimalOrDecimal)
{
    auto run = start({"--fault", "oms-error=0x100004:3006", "--fault", "oms-error=0X100008:17", "--fault",
                      "oms-error=1048582:5"});
    ASSERT_TRUE(run->summaryPrinted()) << progReadFile(run->err);
    const std::string summary = progReadFile(run->out);
    for (const char* line : {"fault: order-system request 1048580 answers error 3006\n",
                             "fault: order-system request 1048584 answers error 17\n",
                             "fault: order-system request 1048582 answers error 5\n"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << summary;
    run->stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0);
}

// A phase forced on the command line reaches the terminal through the web's market states.
TEST_F(BackendProgram, AForcedUsPhaseReachesTheClient)
{
    auto run = start({"--phase", "us=after"});
    ASSERT_TRUE(run->summaryPrinted()) << progReadFile(run->err);
    const std::string summary = progReadFile(run->out);
    EXPECT_NE(summary.find("phase us: after (forced)"), std::string::npos) << summary;
    ASSERT_TRUE(loginFrom(summary, progValueOf(summary, "authority to trust: ")));
    // Trading page and order ticket: the US "timeStatus" 9 is the after-hours state.
    QHash<int, QString> states;
    AccountService::getExchangeState(states);
    EXPECT_EQ(states.size(), 3);
    EXPECT_EQ(SystemSingleton::getInstance()->getUstradeState(), 9);
}

// Killed (as by a crash) and started again on the same state folder and port, the backend
// serves a terminal that kept the first run's configuration and trusted authority; the crash
// reports the terminal posts are answered and logged there.
TEST_F(BackendProgram, AKilledAndRestartedBackendServesTheRunningTerminal)
{
    const std::string state = dir + "/state";
    auto first = start({"--market-open", "--state", state});
    ASSERT_TRUE(first->summaryPrinted()) << progReadFile(first->err);
    const std::string summary = progReadFile(first->out);
    const std::string ca = progValueOf(summary, "authority to trust: ");
    const std::string configUrl = progValueOf(summary, "config.ini: ");
    EXPECT_EQ(ca.rfind(state, 0), 0u) << ca;
    const std::string authority = progReadFile(ca);
    ASSERT_FALSE(authority.empty());
    // The terminal's copy of the authority it trusts.
    const std::string trusted = dir + "/trusted-ca.pem";
    std::ofstream(trusted) << authority;
    ASSERT_TRUE(loginFrom(summary, trusted));

    // The crash reporter's post (crash report).
    RequestJsonTemplate<SendNormalHeader, SendCrashData> report(SystemSingleton::getInstance()->getHeader(),
                                                                SendCrashData());
    report.data.report_time = 1234567;
    report.data.content = "-1";
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData> answer;
    WebCall::httpPost(SystemSingleton::getInstance()->getHttpHost(), "/TorvexStock/log/exceptionReport", report, answer);
    EXPECT_EQ(answer.header.response_code, 0);
    EXPECT_NE(progReadFile(state + "/crash-reports.log").find("report_time 1234567"), std::string::npos);
    EXPECT_NE(progReadFile(first->err).find("report_time 1234567"), std::string::npos);

    first->stop(SIGKILL);
    const std::string port = configUrl.substr(configUrl.rfind(':') + 1, configUrl.find('/', 8) - configUrl.rfind(':') - 1);
    auto second = start({"--market-open", "--state", state, "--https-port", port});
    ASSERT_TRUE(second->summaryPrinted()) << progReadFile(second->err);
    const std::string again = progReadFile(second->out);
    EXPECT_EQ(progValueOf(again, "config.ini: "), configUrl);
    EXPECT_EQ(progReadFile(progValueOf(again, "authority to trust: ")), authority);
    // The terminal as it was: the first run's address and authority.
    EXPECT_TRUE(loginFrom(summary, trusted));
    EXPECT_NE(progReadFile(state + "/crash-reports.log").find("report_time 1234567"), std::string::npos);
    second->stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(second->status) && WEXITSTATUS(second->status) == 0);
}

// The backend as scripts/run.sh starts it: every kind of instrument the terminal shows moves
// within two seconds of its first snapshot, seen through the market data centre.
TEST_F(BackendProgram, WithTheRunScriptsRatesEveryKindOfInstrumentMoves)
{
    auto run = start({"--market-open", "--rate", "snapshots=200", "--rate", "books=100", "--rate", "deals=100",
                      "--rate", "bars=20", "--rate", "timeshare=20", "--rate", "lists=20", "--rate", "orders=5"});
    ASSERT_TRUE(run->summaryPrinted()) << progReadFile(run->err);
    const std::string summary = progReadFile(run->out);
    ASSERT_TRUE(configureFrom(progValueOf(summary, "config.ini: "), progValueOf(summary, "authority to trust: ")));
    std::string address = progValueOf(summary, "quote server: ");
    address = address.substr(0, address.find(' '));
    ASSERT_EQ(address.rfind("tcp://127.0.0.1:", 0), 0u) << summary;

    using Key = Market::Quote::InstrumentKey;
    auto key = [](int exchange, const char* code) {
        Key k;
        k.exchange = exchange;
        k.setCode(code, std::strlen(code));
        return k;
    };
    struct Row {
        const char* page;
        Key key;
    };
    // Derivatives that have not expired by today (an expired one no longer trades).
    using QV::Testing::ServerClock;
    using QV::Testing::Universe;
    const std::int64_t nowMs = QV::Base::Common::WallClock::nowMs();
    auto today = [nowMs](ServerClock::Market m) {
        const std::tm t = ServerClock::civil(ServerClock::localMs(m, nowMs));
        return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
    };
    std::map<Universe::Kind, std::string> live;
    for (const char* underlying : {Universe::kHkUnderlying, Universe::kUsUnderlying})
        for (const Universe::Instrument* d : Universe::instance().derivativesOf(underlying)) {
            const bool us = d->kind == Universe::Kind::Option;
            // Two days ahead: the test passes midnight in neither market.
            if (!live.count(d->kind) && !Universe::expiredOn(*d, today(us ? ServerClock::Market::US : ServerClock::Market::HongKong) + 2) &&
                d->code.find('@') == std::string::npos)
                live[d->kind] = d->code;
        }
    for (Universe::Kind k : {Universe::Kind::Option, Universe::Kind::CallWarrant, Universe::Kind::PutWarrant,
                             Universe::Kind::Bull, Universe::Kind::Bear})
        ASSERT_TRUE(live.count(k)) << "every derivative of a kind has expired";
    const Row rows[] = {
        {"watch list: a Hong Kong stock", key(Market::Quote::HKEX, "00001")},
        {"watch list: a Shanghai stock", key(Market::Quote::SSE, "600000")},
        {"single-stock page: a US stock", key(Market::Quote::NASDAQ, "AAPL")},
        {"market overview: an index", key(Market::Quote::SSE, "000001")},
        {"option chain: a US option", key(Market::Quote::NYSE, live[Universe::Kind::Option].c_str())},
        {"news and warrants: a call warrant", key(Market::Quote::HKEX, live[Universe::Kind::CallWarrant].c_str())},
        {"news and warrants: a put warrant", key(Market::Quote::HKEX, live[Universe::Kind::PutWarrant].c_str())},
        {"news and warrants: a bull contract", key(Market::Quote::HKEX, live[Universe::Kind::Bull].c_str())},
        {"news and warrants: a bear contract", key(Market::Quote::HKEX, live[Universe::Kind::Bear].c_str())},
    };
    auto name = [](const Key& k) { return std::to_string(k.exchange) + ":" + std::string(k.code); };

    CommunicationManager& manager = CommunicationManager::getInstance();
    manager.setSessionInfo({"imei-1", "test-key", "42", "1.2.3"});
    std::mutex m;
    bool linked = false;
    // Per instrument: when its first snapshot came, its first price, and whether it moved
    // within two seconds of that.
    struct Seen {
        std::chrono::steady_clock::time_point first;
        double price = 0;
        bool any = false, moved = false;
    };
    std::map<std::string, Seen> seen;
    std::vector<boost::signals2::scoped_connection> connections;
    connections.emplace_back(manager.sigStationState.connect([&](int state) {
        std::lock_guard<std::mutex> lock(m);
        if (state == 0) linked = true;
    }));
    StockDataCenter* centre = StockDataCenter::getInstance();
    connections.emplace_back(centre->sigSnapshot.connect([&](const ExtQuote& q) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> lock(m);
        Seen& s = seen[name(q.tick.key)];
        if (!s.any) {
            s.any = true;
            s.first = now;
            s.price = q.tick.last;
        } else if (q.tick.last != s.price && now - s.first <= 2s) {
            s.moved = true;
        }
    }));
    centre->setCurrentModel(2);
    centre->login(address, "user");
    auto waitFor = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m);
                if (done()) return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
    };
    EXPECT_TRUE(waitFor([&] { return linked; }, 30s));
    // As at the terminal's login: every kind loaded, whether downloaded now or kept from before.
    centre->downFile(true);
    for (const Row& r : rows) {
        EXPECT_NE(centre->getStock(r.key), nullptr) << r.page << ": not in the instrument files";
        centre->subSnapshot(r.key);
    }
    waitFor(
        [&] {
            for (const Row& r : rows) {
                const auto f = seen.find(name(r.key));
                if (f == seen.end() || (!f->second.moved && std::chrono::steady_clock::now() - f->second.first <= 2s))
                    return false;
            }
            return true;
        },
        60s);
    {
        std::lock_guard<std::mutex> lock(m);
        for (const Row& r : rows) {
            const auto f = seen.find(name(r.key));
            EXPECT_TRUE(f != seen.end() && f->second.moved) << r.page << ": no new price within 2 s";
        }
    }
    connections.clear();
    centre->logOut();
    manager.waitRetired();
    StockDataCenter::delInstance();
    run->stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0);
}
