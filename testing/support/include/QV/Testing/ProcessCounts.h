#pragma once

// Counts of this process's threads (/proc/self/task) and descriptors (/proc/self/fd), for tests
// that start and stop a client many times and check that nothing is left behind; sockets a
// program started from this process would inherit.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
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
// would hold them, and a peer's listening socket held so outlives the peer. Read from /proc
// (the descriptor's link and its flags), never through the descriptor itself, which a peer's
// thread may be closing meanwhile.
inline int inheritableSockets()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const std::string name = e->d_name;
            char link[64] = {};
            if (::readlink(("/proc/self/fd/" + name).c_str(), link, sizeof link - 1) <= 0) continue;
            if (std::strncmp(link, "socket:", 7) != 0) continue;
            std::ifstream info("/proc/self/fdinfo/" + name);
            std::string key;
            unsigned long flags = 0;
            bool found = false;
            while (!found && info >> key) {
                if (key == "flags:") found = static_cast<bool>(info >> std::oct >> flags);
            }
            if (found && !(flags & O_CLOEXEC)) ++n;
        }
        ::closedir(d);
    }
    return n;
}

} // namespace Testing
} // namespace QV
