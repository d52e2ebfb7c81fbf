// The host program as its users run it: the real qvhost, started in a folder prepared by the
// simulated exchange's vesim_setup, fed a script on standard input.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A child process with its standard streams on pipes.
class Process {
public:
    Process(const std::string& folder, const std::vector<std::string>& args)
    {
        int in[2], out[2], err[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        m_in = in[1];
        m_out = out[0];
        m_err = err[0];
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~Process()
    {
        if (m_pid > 0 && m_status < 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (int fd : {m_in, m_out, m_err})
            if (fd >= 0) ::close(fd);
    }

    pid_t pid() const { return m_pid; }
    void write(const std::string& text)
    {
        std::size_t done = 0;
        while (done < text.size()) {
            pollOnce(100); // keep reading, so that a full output pipe cannot stall the child
            const ssize_t n = ::write(m_in, text.data() + done, std::min<std::size_t>(text.size() - done, 4096));
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    void closeInput()
    {
        if (m_in >= 0) ::close(m_in);
        m_in = -1;
    }
    // Reads until standard output holds `count` times `text`; false after `limit`.
    bool waitForOutput(const std::string& text, std::size_t count, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (occurrences(out, text) < count) {
            if (Clock::now() > end || (!pollOnce(100) && m_out < 0)) return false;
        }
        return true;
    }
    // The exit code (128 + signal when killed by one); -1 when it did not end within `limit`.
    int wait(std::chrono::seconds limit = 60s)
    {
        closeInput();
        const auto end = Clock::now() + limit;
        while ((m_out >= 0 || m_err >= 0) && Clock::now() < end) pollOnce(100);
        while (m_status < 0 && Clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                ::usleep(10000);
        }
        return m_status;
    }

    static std::size_t occurrences(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }

    std::string out, err;

private:
    bool pollOnce(int milliseconds)
    {
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        if (::poll(fds, 2, milliseconds) <= 0) return false;
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? m_out : m_err;
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            if (n > 0)
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
            else {
                ::close(fd);
                fd = -1;
            }
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_in = -1, m_out = -1, m_err = -1;
    int m_status = -1;
};

int countRows(const std::string& file, const std::string& table)
{
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, ("select count(*) from " + table).c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// A fresh run folder with the example configuration, set up as scripts/run-host.sh does.
class QvhostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qv_qvhost_XXXXXX";
        folder = ::mkdtemp(pattern);
        ASSERT_EQ(0, std::system(("cp -r " + std::string(QV_HOST_EXAMPLE_DIR) + "/. " + folder).c_str()));
    }
    void TearDown() override { std::system(("rm -rf " + folder).c_str()); }

    void setUpDatabases()
    {
        Process setup(folder, {QV_VESIM_SETUP, "qvhost.xml"});
        ASSERT_EQ(0, setup.wait()) << setup.err;
    }
    std::vector<std::string> host(std::vector<std::string> more = {})
    {
        std::vector<std::string> args{QV_HOST_PROGRAM};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    void writeFile(const std::string& name, const std::string& text) { std::ofstream(folder + "/" + name) << text; }
    int orderRows() { return countRows(folder + "/config/AdapterVE.db", "InterOrderRtn"); }

    std::string folder;
};

// Orders are sent faster than they are booked; every one the host said it sent must be
// answered on the console and stored, however the host is ended.
TEST_F(QvhostTest, EveryAcceptedOrderIsAnsweredAndStoredAtTheEnd)
{
    enum class End { Quit, EndOfInput, Terminate, Interrupt };
    for (End end : {End::Quit, End::EndOfInput, End::Terminate, End::Interrupt}) {
        SCOPED_TRACE(static_cast<int>(end));
        TearDown();
        SetUp();
        setUpDatabases();
        const int orders = 400;
        std::string script;
        for (int i = 0; i < orders; ++i)
            script += i % 2 ? "buy ve SSE.601318 100 1\n" : "buy ve SSE.600000 100 10\n";
        Process qvhost(folder, host());
        qvhost.write(script);
        if (end == End::Quit) qvhost.write("quit\n");
        if (end == End::Terminate || end == End::Interrupt) {
            ASSERT_TRUE(qvhost.waitForOutput("sent order", orders, 60s)) << qvhost.out << qvhost.err;
            ::kill(qvhost.pid(), end == End::Terminate ? SIGTERM : SIGINT);
        }
        EXPECT_EQ(0, qvhost.wait()) << qvhost.err;
        EXPECT_EQ(orders, static_cast<int>(Process::occurrences(qvhost.out, "sent order")));
        EXPECT_EQ(orders / 2, static_cast<int>(Process::occurrences(qvhost.out, ": filled (AllTraded)")));
        EXPECT_EQ(orders / 2, static_cast<int>(Process::occurrences(qvhost.out, ": queued, nothing traded yet")));
        EXPECT_EQ(orders, orderRows());
        EXPECT_EQ(orders / 2, countRows(folder + "/config/AdapterVE.db", "InterTradeRtn"));
        // Each answer follows the line that said its order was sent.
        for (int request = 1; request <= orders; ++request) {
            const std::string id = "(request " + std::to_string(request) + ")";
            const auto sentAt = qvhost.out.find("sent order ");
            const auto sentLine = qvhost.out.find(id + " to ve\n", sentAt);
            const auto answerLine = qvhost.out.find(id + "\n");
            ASSERT_NE(std::string::npos, answerLine) << id;
            EXPECT_LT(sentLine, answerLine) << id;
        }
    }
}

TEST_F(QvhostTest, SecondProgramOnTheSameDatabasesIsRefusedNamingTheHolder)
{
    setUpDatabases();
    Process first(folder, host());
    ASSERT_TRUE(first.waitForOutput("veasyc started", 1, 60s)) << first.err;
    first.write("buy ve SSE.600000 100 10\n");
    ASSERT_TRUE(first.waitForOutput(": filled", 1, 60s));

    Process second(folder, host());
    second.write("buy ve SSE.600000 100 10\nquit\n");
    EXPECT_EQ(1, second.wait());
    const std::string holder = "is in use by process " + std::to_string(first.pid()) + " (qvhost)";
    EXPECT_NE(std::string::npos, second.err.find("AdapterVE.db " + holder)) << second.err;
    EXPECT_NE(std::string::npos, second.err.find("AdapterVEAsyc.db " + holder)) << second.err;
    EXPECT_EQ(std::string::npos, second.out.find("sent order"));

    Process setup(folder, {QV_VESIM_SETUP, "qvhost.xml"});
    EXPECT_EQ(1, setup.wait());
    EXPECT_NE(std::string::npos, setup.err.find(holder)) << setup.err;

    EXPECT_EQ(0, first.wait());
    EXPECT_EQ(1, orderRows());
    // Once the first has ended, the next one takes over and continues its numbers.
    Process next(folder, host());
    next.write("buy ve SSE.600000 100 10\nquit\n");
    EXPECT_EQ(0, next.wait()) << next.err;
    EXPECT_NE(std::string::npos, next.out.find("order Demo_O_ve0000000003 SSE.600000 Buy 100 @ 10: filled"));
}

TEST_F(QvhostTest, AdaptersThatWouldMakeTheSameReferencesAreRefused)
{
    writeFile("twins.xml",
              "<configure><adapters><item key=\"trade\" value=\"simexchange_acct1,simexchange_acct2\"/>"
              "<simexchange_acct1><item key=\"dll\" value=\"QV_Adapter_VE.dll\"/><item key=\"userID\" value=\"demo\"/>"
              "<item key=\"investorID\" value=\"A1\"/><item key=\"userProductInfo\" value=\"6:600*\"/></simexchange_acct1>"
              "<simexchange_acct2><item key=\"dll\" value=\"QV_Adapter_VE.dll\"/><item key=\"userID\" value=\"demo\"/>"
              "<item key=\"investorID\" value=\"A2\"/><item key=\"userProductInfo\" value=\"6:600*\"/></simexchange_acct2>"
              "</adapters></configure>");
    Process setup(folder, {QV_VESIM_SETUP, "twins.xml"});
    ASSERT_EQ(0, setup.wait()) << setup.err;
    Process qvhost(folder, host({"--config", "twins.xml"}));
    qvhost.write("buy simexchange_acct1 SSE.600000 100 10\nbuy simexchange_acct2 SSE.600000 100 10\nquit\n");
    EXPECT_EQ(0, qvhost.wait());
    EXPECT_NE(std::string::npos, qvhost.err.find("adapters simexchange_acct1 and simexchange_acct2 on")) << qvhost.err;
    EXPECT_NE(std::string::npos, qvhost.err.find("would make the same order references (Demo_O_simexchange_ac...)"));
    EXPECT_NE(std::string::npos, qvhost.out.find("simexchange_acct1 started"));
    EXPECT_NE(std::string::npos, qvhost.out.find("adapter simexchange_acct2 was not created (see the messages at start)"));
    EXPECT_EQ(1, orderRows());
}

TEST_F(QvhostTest, NumbersAndCodesThatDoNotReadWholeAreRefusedBeforeSending)
{
    setUpDatabases();
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"buy ve SSE.600000 1e3 10", "not a volume: \"1e3\""},
        {"buy ve SSE.600000 100.5 10", "not a volume: \"100.5\""},
        {"buy ve SSE.600000 99999999999 10", "the volume 99999999999 is too large"},
        {"buy ve SSE.600000 2147483648 10", "the volume 2147483648 is too large"},
        {"buy ve SSE.600000 0 10", "the volume must be at least 1"},
        {"buy ve SSE.600000 -100 10", "not a volume: \"-100\""},
        {"buy ve SSE.600000 0x10 10", "not a volume: \"0x10\""},
        {"buy ve SSE.600000 100 0x10", "not a price: \"0x10\""},
        {"buy ve SSE.600000 100 1e3", "not a price: \"1e3\""},
        {"buy ve SSE.600000 100 inf", "not a price: \"inf\""},
        {"buy ve SSE.600000 100 nan", "not a price: \"nan\""},
        {"buy ve SSE.600000 100 -1", "not a price: \"-1\""},
        {"buy ve SSE.600000 100 1.2.3", "not a price: \"1.2.3\""},
        {"buy ve SSE.600000 100 0", "the price must be above 0"},
        {"buy ve SSE.60000012345678901234567890123456 100 10", "is longer than 31 characters"},
        {"buy ve XYZ.600000 100 10", "unknown exchange \"XYZ\""},
        {"buy ve 600000 100 10", "not an instrument: \"600000\""},
        {"order ve Sideways SSE.600000 100 10", "unknown direction \"Sideways\""},
        {"order ve Buy SSE.600000 100 10 Sometimes", "unknown open/close flag \"Sometimes\""},
    };
    std::string script;
    for (const auto& c : cases) script += std::string(c.line) + "\n";
    Process qvhost(folder, host());
    qvhost.write(script + "quit\n");
    EXPECT_EQ(0, qvhost.wait()) << qvhost.err;
    for (const auto& c : cases) EXPECT_NE(std::string::npos, qvhost.out.find(c.reason)) << c.line;
    EXPECT_EQ(sizeof(cases) / sizeof(cases[0]), Process::occurrences(qvhost.out, "not sent: "));
    EXPECT_EQ(0u, Process::occurrences(qvhost.out, "sent order"));
    EXPECT_EQ(0, orderRows());
}

TEST_F(QvhostTest, ProblemsAtStartAreShownAndEndTheHostWithAnError)
{
    const std::string ve = "<ve><item key=\"dll\" value=\"QV_Adapter_VE.dll\"/><item key=\"userID\" value=\"demo\"/>"
                           "<item key=\"investorID\" value=\"D0001\"/><item key=\"userProductInfo\" value=\"";
    const struct {
        const char* name;
        std::string config;      // written as case.xml; empty: the example's
        std::vector<std::string> args;
        bool setUp;
        std::string message;
    } cases[] = {
        {"missing configuration", "", {"--config", "none.xml"}, false, "cannot read the configuration none.xml"},
        {"not well-formed", "<configure>\n  <adapters>\n    <item key=\"trade\" value=\"ve\">\n</configure>\n", {}, false,
         "case.xml:4:3: "},
        {"no adapter", "<configure><adapters/></configure>", {}, false, "case.xml lists no adapter"},
        {"missing plug-in folder", "", {"--plugins", "/nonexistent/plugins"}, true,
         "the plug-in folder /nonexistent/plugins does not exist"},
        {"unknown plug-in",
         "<configure><adapters><item key=\"trade\" value=\"x\"/><x><item key=\"dll\" value=\"QV_Adapter_None.dll\"/>"
         "</x></adapters></configure>",
         {}, false, "adapter x: no plug-in "},
        {"no databases", "", {}, false, "AdapterVE.db does not exist (set it up with the simulated exchange's vesim_setup)"},
        {"rule that does not parse",
         "<configure><adapters><item key=\"trade\" value=\"ve\"/>" + ve + "6:600*, x:601*\"/></ve></adapters></configure>",
         {}, true, "userProductInfo: rule \"x:601*\" has the status \"x\""},
        {"rule without a status",
         "<configure><adapters><item key=\"trade\" value=\"ve\"/>" + ve + "6:600*, 601*\"/></ve></adapters></configure>",
         {}, true, "userProductInfo: rule \"601*\" is not status:pattern|pattern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<std::string> args = c.args;
        if (!c.config.empty()) {
            writeFile("case.xml", c.config);
            args.insert(args.begin(), {"--config", "case.xml"});
        }
        if (c.setUp) setUpDatabases();
        Process qvhost(folder, host(args));
        qvhost.write("quit\n");
        EXPECT_EQ(1, qvhost.wait());
        EXPECT_NE(std::string::npos, qvhost.err.find(c.message)) << qvhost.err;
        EXPECT_EQ(std::string::npos, qvhost.err.find("log4cxx")) << qvhost.err;
    }

    // A good start says where its log is; the log holds the adapters' records.
    TearDown();
    SetUp();
    setUpDatabases();
    Process qvhost(folder, host());
    qvhost.write("buy ve SSE.600000 100 10\nquit\n");
    EXPECT_EQ(0, qvhost.wait());
    EXPECT_NE(std::string::npos, qvhost.out.find("log: " + folder + "/qvhost.log\n"));
    EXPECT_EQ("", qvhost.err);
    std::ifstream log(folder + "/qvhost.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("AdapterVE_Trade::rspUserLogin()"));
}

TEST_F(QvhostTest, ConsoleTakesWordsInAnyCaseAndAnyBlanksAndSaysWhatItTakes)
{
    setUpDatabases();
    Process qvhost(folder, host());
    qvhost.write("HELP\n"
                 "  BUY \t Ve   sse.600000\t100   10.5  \n"
                 "Order VEASYC buy SSE.600000 100 MARKET\n"
                 "order ve SELL sse.600000 100 11 close\n"
                 "# a comment\n"
                 "\n"
                 "Funds VE\n"
                 "Frobnicate now\n"
                 "QUIT\n"
                 "buy ve SSE.600000 100 10\n");
    EXPECT_EQ(0, qvhost.wait()) << qvhost.err;
    const std::string& out = qvhost.out;
    EXPECT_NE(std::string::npos, out.find("  buy <adapter> <EXCHANGE.code> <volume> [price|market]\n"));
    EXPECT_NE(std::string::npos, out.find("directions: Buy Sell ETFPur"));
    EXPECT_NE(std::string::npos, out.find("ShortSell RepayStock"));
    EXPECT_NE(std::string::npos, out.find("open/close flags: Open Close CloseToday CloseYesterday\n"));
    EXPECT_NE(std::string::npos, out.find("exchanges: CZCE CFFEX DCE SHFE SSE SZSE HKEX"));
    EXPECT_NE(std::string::npos, out.find("[ve] order Demo_O_ve0000000002 SSE.600000 Buy 100 @ 10.5: filled (AllTraded)"));
    EXPECT_NE(std::string::npos, out.find("[veasyc] order Demo_O_veasyc0000000001 SSE.600000 Buy 100 @ market: filled"));
    EXPECT_NE(std::string::npos, out.find("[ve] order Demo_O_ve0000000003 SSE.600000 Sell Close 100 @ 11: filled"));
    // Money with two decimals, never an exponent.
    EXPECT_TRUE(std::regex_search(out, std::regex("\\[ve\\] funds [0-9]{8} CNY: available 1000050\\.00, frozen 0\\.00")))
        << out;
    EXPECT_EQ(std::string::npos, out.find("e+0"));
    EXPECT_NE(std::string::npos, out.find("unknown command: frobnicate (see: help)"));
    EXPECT_EQ(2u, Process::occurrences(out, "sent order")); // nothing after quit
}

TEST(QvhostProgram, HelpPrintsTheUsageAndBadArgumentsAreRefused)
{
    Process help("/", {QV_HOST_PROGRAM, "--help"});
    EXPECT_EQ(0, help.wait());
    EXPECT_EQ(0u, help.out.find("usage: qvhost [--config <file>]"));
    EXPECT_EQ("", help.err);
    Process bad("/", {QV_HOST_PROGRAM, "--init-db"});
    EXPECT_EQ(2, bad.wait());
    EXPECT_NE(std::string::npos, bad.err.find("unknown or incomplete argument \"--init-db\""));
    EXPECT_NE(std::string::npos, bad.err.find("usage: qvhost"));
}

} // namespace

namespace {

// qvhost on a terminal: a pseudo-terminal stands in for the operator's.
class Terminal {
public:
    Terminal(const std::string& folder, const std::string& program)
    {
        m_pid = ::forkpty(&m_fd, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            ::setenv("TERM", "xterm", 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Terminal()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0) ::close(m_fd);
    }
    void type(const std::string& keys)
    {
        EXPECT_EQ(static_cast<ssize_t>(keys.size()), ::write(m_fd, keys.data(), keys.size()));
    }
    // Reads until the screen's text since `from` holds `what`.
    bool waitFor(const std::string& what, std::size_t from = 0, std::chrono::seconds limit = 60s)
    {
        const auto end = Clock::now() + limit;
        while (screen.find(what, from) == std::string::npos) {
            if (Clock::now() > end) return false;
            pollfd fd{m_fd, POLLIN, 0};
            if (::poll(&fd, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof(buffer));
            if (n <= 0) return false;
            screen.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    // The exit status; a program still running after the limit is killed (-1).
    int wait(std::chrono::seconds limit = 60s)
    {
        const auto end = Clock::now() + limit;
        char buffer[4096];
        for (;;) {
            pollfd fd{m_fd, POLLIN, 0};
            if (::poll(&fd, 1, 100) > 0) {
                const ssize_t n = ::read(m_fd, buffer, sizeof(buffer));
                if (n <= 0) break;
                screen.append(buffer, static_cast<std::size_t>(n));
            } else if (Clock::now() > end) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_ended = true;
                return -1;
            }
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string screen;

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_ended = false;
};

} // namespace

TEST_F(QvhostTest, OnATerminalLinesAreEditedAndRecalledAndAnswersComeAboveThePrompt)
{
    setUpDatabases();
    Terminal terminal(folder, QV_HOST_PROGRAM);
    ASSERT_TRUE(terminal.waitFor("qvhost> ")) << terminal.screen;
    // Typed with a mistake that is erased again, then sent.
    terminal.type("buy ve SSE.600000 100 1x\x7f" "0\r");
    std::size_t at = terminal.screen.size();
    ASSERT_TRUE(terminal.waitFor("[ve] order Demo_O_ve0000000002 SSE.600000 Buy 100 @ 10: filled", at)) << terminal.screen;
    ASSERT_TRUE(terminal.waitFor("qvhost> ", terminal.screen.find("filled", at))) << terminal.screen;
    // The line comes back from the history with the up arrow and is sent again.
    at = terminal.screen.size();
    terminal.type("\x1b[A\r");
    ASSERT_TRUE(terminal.waitFor("[ve] order Demo_O_ve0000000003 SSE.600000 Buy 100 @ 10: filled", at)) << terminal.screen;
    // Typed once the editor reads keys again: a Ctrl-D the terminal takes while the host is
    // between lines would be an end of input the editor never sees.
    ASSERT_TRUE(terminal.waitFor("qvhost> ", terminal.screen.find("Demo_O_ve0000000003", at))) << terminal.screen;
    terminal.type("\x04"); // Ctrl-D ends like quit
    EXPECT_EQ(0, terminal.wait());
    EXPECT_EQ(2, orderRows());
}
