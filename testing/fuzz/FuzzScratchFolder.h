#pragma once
// A folder of one fuzz run's own for the files a harness must write, made under the temporary
// directory ($TMPDIR, else /tmp) and removed with what it holds when the run ends normally
// (libFuzzer ends -max_total_time and -runs by exit). A run that finds a crash leaves it, beside
// the crash's own file, for the finding's inputs.

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace QvFuzz {

inline std::string scratchFolder(const char* what)
{
    static std::mutex lock;
    static std::vector<std::string> made;
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (std::string("qv-fuzz-") + what + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    std::lock_guard<std::mutex> hold(lock);
    if (made.empty())
        std::atexit([] {
            std::error_code ignored;
            for (const std::string& folder : made) std::filesystem::remove_all(folder, ignored);
        });
    made.push_back(pattern);
    return pattern;
}

} // namespace QvFuzz
