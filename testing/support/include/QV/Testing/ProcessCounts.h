#pragma once

// Counts of this process's threads (/proc/self/task) and descriptors (/proc/self/fd), for tests
// that start and stop a client many times and check that nothing is left behind.

#include <dirent.h>

#include <chrono>
#include <thread>

namespace QV {
namespace Testing {

inline int countEntries(const char* folder)
{
    int n = 0;
    if (DIR* d = ::opendir(folder)) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

// A closed link's far end (a peer running in this process) goes a moment after the near one:
// the count is read until it comes down to `most` (false after a generous limit).
inline bool settlesAtMost(const char* folder, int most, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (countEntries(folder) > most) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace Testing
} // namespace QV
