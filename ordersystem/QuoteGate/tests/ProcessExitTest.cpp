#include <QV/Testing/OmsServer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using QV::Testing::OmsServer;

// Starts the child program; 0 when it could not start.
pid_t startChild(const std::string& port, const char* mode, const std::string& user)
{
    const std::string program = QUOTEGATE_EXIT_CHILD;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(port.c_str()), const_cast<char*>(mode),
        const_cast<char*>(user.c_str()), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : 0;
}

// Waits for the child's end: "exit N", "signal N", or "hung" (killed after the limit, which
// only ends a wait that is failing anyway).
std::string childEnd(pid_t pid)
{
    if (pid == 0) return "not started";
    const auto until = std::chrono::steady_clock::now() + 60s;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return "lost";
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return "hung";
        }
        std::this_thread::sleep_for(5ms);
    }
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

// A process whose quote interface is still started, with quotes arriving, when main returns
// (never deleted, or deleted by a static owner among the exit handlers) ends cleanly: 20
// runs of each, a few at a time.
TEST(ProcessExit, ReturnFromMainWhileQuotesArriveExitsCleanly)
{
    constexpr int kRuns = 20;
    constexpr int kAtOnce = 4; // one user each: the server takes one login per user
    OmsServer server;
    for (int i = 0; i < kAtOnce; ++i) server.addUser("user" + std::to_string(i), "s3cret");
    server.setRecording(false);
    OmsServer::QuoteFeed feed;
    feed.recordsPerSecond = 0; // as fast as the clients read: the network thread is busy at exit
    feed.count = 0;
    feed.tradeEvery = 0;
    server.startQuoteFeed(feed);
    const std::string port = std::to_string(server.port());
    for (const char* mode : {"leak", "static"}) {
        for (int run = 0; run < kRuns; run += kAtOnce) {
            std::vector<pid_t> children;
            for (int i = 0; i < kAtOnce; ++i) children.push_back(startChild(port, mode, "user" + std::to_string(i)));
            for (size_t i = 0; i < children.size(); ++i) {
                EXPECT_EQ(childEnd(children[i]), "exit 0") << mode << ", run " << run + static_cast<int>(i);
            }
        }
    }
    server.stopQuoteFeed();
}

} // namespace
