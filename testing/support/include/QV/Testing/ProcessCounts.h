#pragma once

// Counts of this process's threads (/proc/self/task) and descriptors (/proc/self/fd), for tests
// that start and stop a client many times and check that nothing is left behind; sockets a
// program started from this process would inherit.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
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

// This process's sockets that stay open across exec: a program a test starts (the terminal)
// would hold them, and a peer's listening socket held so outlives the peer.
inline int inheritableSockets()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(d);
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const int fd = std::atoi(e->d_name);
            struct stat st {};
            if (fd == own || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
            if (!(::fcntl(fd, F_GETFD) & FD_CLOEXEC)) ++n;
        }
        ::closedir(d);
    }
    return n;
}

} // namespace Testing
} // namespace QV
