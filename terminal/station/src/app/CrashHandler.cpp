#include "app/CrashHandler.h"

#include <boost/stacktrace/safe_dump_to.hpp>

#include <QUuid>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kStackSize = 64 * 1024;

// Fixed storage, written at install (and for the context at the login), read by the handler.
struct State {
    char dump[kPathMax] = {};
    char maps[kPathMax] = {};
    char reporter[kPathMax] = {};
    char context[2][kPathMax] = {};
    std::atomic<int> contextIndex{0};
    std::atomic<bool> quiet{false};
    std::atomic<bool (*)()> quietCheck{nullptr};
    std::atomic<bool> installed{false};
    std::atomic<int> entered{0};
    struct sigaction previous[sizeof kSignals / sizeof kSignals[0]] = {};
    std::terminate_handler previousTerminate = nullptr;
    stack_t previousStack{};
    void* altStack = nullptr;
};

State g_state;

bool copyText(char* to, const std::string& from)
{
    if (from.size() >= kPathMax) return false;
    std::memcpy(to, from.c_str(), from.size() + 1);
    return true;
}

// Decimal text of a value, without the C library (async-signal-safe).
void decimal(long long value, char* out)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    int i = 0;
    if (negative) out[i++] = '-';
    while (n > 0) out[i++] = digits[--n];
    out[i] = '\0';
}

long long clockValue(clockid_t clock, long long divisor)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return (static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec) / divisor;
}

// The memory map tells the reporter which module each frame's address lies in.
void copyMaps()
{
    const int in = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    const int out = ::open(g_state.maps, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n <= 0) break;
            ssize_t done = 0;
            while (done < n) {
                const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
                if (w <= 0) break;
                done += w;
            }
        }
        ::close(out);
    }
    ::close(in);
}

void startReporter(int signal)
{
    if (g_state.quiet.load() || g_state.reporter[0] == '\0') return;
    if (bool (*check)() = g_state.quietCheck.load(); check && check()) return;
    char signalText[24], steady[24], wall[24];
    decimal(signal, signalText);
    decimal(clockValue(CLOCK_MONOTONIC, 1), steady);
    decimal(clockValue(CLOCK_REALTIME, 1000000), wall);
    const char* context = g_state.context[g_state.contextIndex.load() & 1];
    const char* argv[] = {g_state.reporter, "--dump", g_state.dump, "--maps", g_state.maps, "--context", context,
                          "--signal", signalText, "--steady-ns", steady, "--wall-ms", wall, nullptr};
    // The system call itself: the C library's fork runs the fork handlers first, the
    // allocator's locks among them, which a crash inside the allocator holds for ever.
    const pid_t child = static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
    if (child == 0) {
        // A session of its own, so that ending the crashed program's group leaves it running.
        ::setsid();
        ::execv(g_state.reporter, const_cast<char* const*>(argv));
        ::_exit(127);
    }
}

void handleCrash(int signal)
{
    if (g_state.entered.fetch_add(1) == 0) {
        boost::stacktrace::safe_dump_to(g_state.dump);
        copyMaps();
        startReporter(signal);
    }
}

void endWith(int signal)
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void onSignal(int signal, siginfo_t*, void*)
{
    handleCrash(signal);
    endWith(signal);
}

[[noreturn]] void onTerminate()
{
    handleCrash(SIGABRT);
    endWith(SIGABRT);
    std::_Exit(128 + SIGABRT);
}

} // namespace

bool CrashHandler::install(const Settings& settings)
{
    if (g_state.installed.load()) return false;
    std::error_code ec;
    std::filesystem::create_directories(settings.dumpFolder, ec);
    if (!std::filesystem::is_directory(settings.dumpFolder, ec)) return false;
    const std::string guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const std::string base = settings.dumpFolder + "/" + guid;
    if (!copyText(g_state.dump, base + ".dmp") || !copyText(g_state.maps, base + ".maps") ||
        !copyText(g_state.reporter, settings.reporter) || !copyText(g_state.context[0], settings.contextFile))
        return false;
    g_state.contextIndex = 0;
    g_state.entered = 0;
    g_state.quiet = false;

    g_state.altStack = std::malloc(kStackSize);
    stack_t stack{};
    stack.ss_sp = g_state.altStack;
    stack.ss_size = kStackSize;
    ::sigaltstack(&stack, &g_state.previousStack);

    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_state.previous[i]);
    g_state.previousTerminate = std::set_terminate(onTerminate);
    g_state.installed = true;
    return true;
}

void CrashHandler::uninstall()
{
    if (!g_state.installed.exchange(false)) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_state.previous[i], nullptr);
    std::set_terminate(g_state.previousTerminate);
    // The stack stays allocated: another thread may still be running on it for a moment.
    if (g_state.previousStack.ss_flags & SS_DISABLE) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    } else {
        ::sigaltstack(&g_state.previousStack, nullptr);
    }
}

bool CrashHandler::installed()
{
    return g_state.installed.load();
}

void CrashHandler::setContextFile(const std::string& path)
{
    // Written into the slot the handler does not read, then switched in one step.
    const int next = (g_state.contextIndex.load() + 1) & 1;
    if (!copyText(g_state.context[next], path)) return;
    g_state.contextIndex = next;
}

void CrashHandler::setQuiet(bool quiet)
{
    g_state.quiet = quiet;
}

void CrashHandler::setQuietCheck(bool (*check)())
{
    g_state.quietCheck = check;
}

std::string CrashHandler::dumpPath()
{
    return g_state.dump;
}
