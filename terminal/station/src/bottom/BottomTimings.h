#pragma once

// The bottom bar's intervals, injectable so that tests drive them without waiting.
struct BottomTimings {
    int tickMs = 3000;          // index ticker: next group
    int retryMs = 1000;         // market states fetched again after an empty answer
    int linkCheckMs = 5000;     // quote link checked after a drop report
    int switchLimitMs = 30000;  // longest wait for the outcome of a quote-line switch
    bool followServerClock = true;  // take the shared server clock's minute ticks
};
