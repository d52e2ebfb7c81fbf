#pragma once

#include <pthread.h>
#include <signal.h>

namespace QV::Testing {

// SIGINT and SIGTERM for a loopback program that runs until one arrives. Made first in main,
// before any thread starts, so that the signals stay blocked everywhere and only wait()
// receives them (none can slip in between a check and the wait).
class StopSignals {
public:
    StopSignals()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGINT);
        sigaddset(&m_set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &m_set, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Returns the signal received.
    int wait()
    {
        int received = 0;
        sigwait(&m_set, &received);
        return received;
    }

private:
    sigset_t m_set;
};

} // namespace QV::Testing
