#pragma once

#include <QtGlobal>

#include <atomic>

// When the quote side panel refreshes the instrument file and how often it asks for the
// server time, from each server time it gets. Any one thread at a time (the GUI thread), but
// refreshFinished may come from the worker that ran the refresh.
class ServerTimeSchedule {
public:
    static constexpr int kFastMs = 30000;
    static constexpr int kSlowMs = 300000;

    struct Step {
        bool refresh = false; // start an instrument-file refresh now
        int intervalMs = 0;   // restart the poll at this interval; 0 leaves it as it is
    };

    // hour * 10000 + minute * 100 + second of a local time, with hour 0 counted as 24; -1 for a
    // server time that is no time (not finite, negative, beyond what a date can hold).
    static int clockCode(double serverMs);

    // The server answered with its time in milliseconds since 1970-01-01 UTC.
    Step onServerTime(double serverMs);
    // The refresh that the last step started has ended; until then no other one starts.
    void refreshFinished() { m_refreshing = false; }

    bool slow() const { return m_slow; }

private:
    Step step(int code);

    bool m_slow = false;
    std::atomic<bool> m_refreshing{false};
};
