#include "StationTestSupport.h"

#include "app/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <csignal>

#include <signal.h>

namespace {
volatile std::sig_atomic_t g_previousCalls = 0;
void previousHandler(int)
{
    g_previousCalls = g_previousCalls + 1;
}
} // namespace

// Both signals reach the event loop as `requested` with their number; the handlers before it
// are back once it is gone. (The program's answer, a closed main window and exit 0 with the
// crash context removed, is checked end to end.)
TEST(TerminationSignals, TermAndHangUpReachTheEventLoopAndThePreviousHandlersReturn)
{
    struct sigaction previous {}, saved[2] {};
    previous.sa_handler = previousHandler;
    sigemptyset(&previous.sa_mask);
    ASSERT_EQ(::sigaction(SIGTERM, &previous, &saved[0]), 0);
    ASSERT_EQ(::sigaction(SIGHUP, &previous, &saved[1]), 0);
    {
        TerminationSignals termination;
        ASSERT_TRUE(termination.active());
        EXPECT_FALSE(TerminationSignals().active()); // one at a time
        QSignalSpy requested(&termination, &TerminationSignals::requested);
        for (const int signal : {SIGHUP, SIGTERM}) {
            SCOPED_TRACE(signal);
            const int before = requested.count();
            ASSERT_EQ(::raise(signal), 0);
            ASSERT_TRUE(StationTest::waitFor([&] { return requested.count() > before; }));
            EXPECT_EQ(requested.last().at(0).toInt(), signal);
            EXPECT_EQ(termination.received(), signal);
        }
        EXPECT_EQ(g_previousCalls, 0);
    }
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_EQ(g_previousCalls, 1);
    ::sigaction(SIGTERM, &saved[0], nullptr);
    ::sigaction(SIGHUP, &saved[1], nullptr);
}
