#include <PlatformOs/ProcessControl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <chrono>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A forked copy of this test program (same program file) that reports through a pipe once it
// is ready, then waits to be ended. Only async-signal-safe calls in the child.
struct Child {
    enum Mode { Plain, IgnoresTerm, WithGrandchild, OtherUser };

    explicit Child(Mode mode)
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            if (mode == IgnoresTerm) ::signal(SIGTERM, SIG_IGN);
            if (mode == OtherUser && ::setuid(65534) != 0) ::_exit(3);
            char report[8] = {'r'};
            int len = 1;
            if (mode == WithGrandchild) {
                const pid_t grand = ::fork();
                if (grand == 0) {
                    ::close(fds[1]);
                    for (;;) ::pause();
                }
                // The grandchild's id travels behind the ready byte.
                std::memcpy(report + 1, &grand, sizeof grand);
                len += static_cast<int>(sizeof grand);
            }
            if (::write(fds[1], report, len) != len) ::_exit(4);
            for (;;) ::pause();
        }
        ::close(fds[1]);
        char buf[8] = {};
        pollfd p{fds[0], POLLIN, 0};
        // Generous: a loaded machine may take a while to schedule the child.
        if (::poll(&p, 1, 20000) == 1) {
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            ready = n >= 1 && buf[0] == 'r';
            if (n >= 1 + static_cast<ssize_t>(sizeof(pid_t))) std::memcpy(&grandchild, buf + 1, sizeof(pid_t));
        }
        ::close(fds[0]);
    }
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (grandchild > 0) ::kill(grandchild, SIGKILL);
    }
    // The signal that ended the child (reaps it).
    int endedBy()
    {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        pid = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    pid_t pid = -1;
    pid_t grandchild = -1;
    bool ready = false;
};

bool listed(const std::vector<int>& pids, int pid)
{
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

} // namespace

TEST(ProcessControlTest, ListsCopiesOfThisProgramButNotItselfUnlessAsked)
{
    Child child(Child::Plain);
    ASSERT_TRUE(child.ready);
    auto& control = PlatformOs::ProcessControl::system();
    const std::vector<int> others = control.sameProgram(std::string(), false);
    EXPECT_TRUE(listed(others, child.pid));
    EXPECT_FALSE(listed(others, ::getpid()));
    EXPECT_TRUE(listed(control.sameProgram(std::string(), true), ::getpid()));
    // Another program file lists none of them.
    EXPECT_FALSE(listed(control.sameProgram("/bin/sh", true), child.pid));
}

TEST(ProcessControlTest, EndsWithTermAndKillsWhatIgnoresIt)
{
    auto& control = PlatformOs::ProcessControl::system();
    Child polite(Child::Plain);
    Child stubborn(Child::IgnoresTerm);
    ASSERT_TRUE(polite.ready && stubborn.ready);
    EXPECT_TRUE(control.endProcess(polite.pid, 10s, false));
    EXPECT_EQ(polite.endedBy(), SIGTERM);
    // The grace is short: the kill follows it whatever the machine's load.
    EXPECT_TRUE(control.endProcess(stubborn.pid, 50ms, false));
    EXPECT_EQ(stubborn.endedBy(), SIGKILL);
    // Gone already, itself, and the first process are refused.
    EXPECT_FALSE(control.endProcess(stubborn.pid, 10ms, false));
    EXPECT_FALSE(control.endProcess(::getpid(), 10ms, false));
    EXPECT_FALSE(control.endProcess(1, 10ms, false));
}

TEST(ProcessControlTest, TreeEndsTheChildrenToo)
{
    Child parent(Child::WithGrandchild);
    ASSERT_TRUE(parent.ready);
    ASSERT_GT(parent.grandchild, 0);
    EXPECT_TRUE(PlatformOs::ProcessControl::system().endProcess(parent.pid, 10s, true));
    EXPECT_EQ(parent.endedBy(), SIGTERM);
    // The grandchild was ended before its parent; once reparented and reaped it is gone.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    bool gone = false;
    while (!gone && std::chrono::steady_clock::now() < deadline) {
        gone = ::kill(parent.grandchild, 0) != 0;
        if (!gone) {
            char path[64];
            std::snprintf(path, sizeof path, "/proc/%d/stat", parent.grandchild);
            FILE* f = std::fopen(path, "r");
            char state = 0;
            if (f) {
                // "pid (name) S ...": a zombie waits only for its new parent's reaping.
                int c;
                while ((c = std::fgetc(f)) != EOF && c != ')') {}
                std::fgetc(f);
                state = static_cast<char>(std::fgetc(f));
                std::fclose(f);
            }
            gone = !f || state == 'Z';
        }
        if (!gone) std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(gone);
    parent.grandchild = -1;
}

TEST(ProcessControlTest, NeverTouchesAnotherUsersProcess)
{
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    Child other(Child::OtherUser);
    ASSERT_TRUE(other.ready);
    auto& control = PlatformOs::ProcessControl::system();
    EXPECT_FALSE(listed(control.sameProgram(std::string(), false), other.pid));
    EXPECT_FALSE(control.endProcess(other.pid, 10ms, true));
    EXPECT_EQ(::kill(other.pid, 0), 0); // still running
}

TEST(ProcessControlTest, RecordingStandInEndsOnlyWhatItLists)
{
    PlatformOs::RecordingProcessControl fake;
    fake.setProcesses({::getpid(), 4242, 4343});
    EXPECT_EQ(fake.sameProgram("/opt/x", false), (std::vector<int>{4242, 4343}));
    EXPECT_TRUE(fake.endProcess(4242, 0ms, true));
    EXPECT_FALSE(fake.endProcess(4242, 0ms, true));
    EXPECT_FALSE(fake.endProcess(99, 0ms, false));
    ASSERT_EQ(fake.ended().size(), 1u);
    EXPECT_EQ(fake.ended()[0].pid, 4242);
    EXPECT_EQ(fake.askedPrograms(), std::vector<std::string>{"/opt/x"});
}

// A /proc file of a process that ends between its opening and its read fails the read (ESRCH):
// the reader says so and the listing skips the process; it never throws. A folder's read
// fails the same way.
TEST(ProcessControlTest, AFileWhoseReadFailsIsReportedNotThrown)
{
    std::string text = "left";
    EXPECT_FALSE(PlatformOs::ProcessControl::readProcFile("/proc/self", text));
    EXPECT_FALSE(PlatformOs::ProcessControl::readProcFile("/proc/self/no such file", text));
    ASSERT_TRUE(PlatformOs::ProcessControl::readProcFile("/proc/self/stat", text));
    EXPECT_EQ(text.compare(0, std::to_string(::getpid()).size() + 2, std::to_string(::getpid()) + " ("), 0) << text;
    // Longer than one read.
    ASSERT_TRUE(PlatformOs::ProcessControl::readProcFile("/proc/self/maps", text));
    EXPECT_GT(text.size(), 4096u);
    EXPECT_EQ(text.back(), '\n');
}
