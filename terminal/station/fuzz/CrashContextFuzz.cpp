// The reporter's reading of the crash context file and its crash-time arithmetic: a damaged or
// hostile file (and hostile clock arguments) must neither crash it nor overflow. The first 16
// bytes are the crash's steady and wall clocks, the rest the file.
#include "app/CrashContextFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file lives in memory and goes with the process (the fuzzer may end without running
// any destructor): an anonymous file with the owner-only mode the reader asks for, opened
// by its /proc path.
int contextFile()
{
    static const int fd = [] {
        const int made = ::memfd_create("crash-context", MFD_CLOEXEC);
        if (made < 0 || ::fchmod(made, 0600) != 0) std::abort();
        return made;
    }();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::int64_t clocks[2] = {0, 0};
    const std::size_t head = size < sizeof clocks ? size : sizeof clocks;
    if (head > 0) std::memcpy(clocks, data, head);
    const int fd = contextFile();
    const std::size_t body = size - head;
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data + head, body, 0) != static_cast<ssize_t>(body)) std::abort();
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    CrashContextFile context;
    if (context.read(path)) context.crashServerMs(clocks[0], clocks[1]);
    // The arithmetic alone, on every field value (the struct is filled by other code too).
    CrashContextFile raw;
    raw.loginServerMs = clocks[1];
    raw.loginSteadyNs = clocks[0];
    raw.crashServerMs(clocks[1] ^ clocks[0], clocks[0]);
    return 0;
}
