// Start-up of the program qvbackend: from the spawn to its printed summary (the last demo
// user), with the options scripts/run.sh gives, every time as a terminal's user sees it
// (process start, test authority, instrument data, every peer listening).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void BM_QvbackendStartToSummary(benchmark::State& state)
{
    char folder[] = "/tmp/qv-backend-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::vector<std::string> args{QV_BACKEND_PROGRAM, "--market-open", "--state", folder,
                                  "--rate", "snapshots=200", "--rate", "books=100", "--rate", "deals=100",
                                  "--rate", "bars=20", "--rate", "timeshare=20", "--rate", "lists=20",
                                  "--rate", "orders=5"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const auto started = std::chrono::steady_clock::now();
        pid_t pid = -1;
        const int rc = ::posix_spawn(&pid, QV_BACKEND_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            ::close(out[0]);
            state.SkipWithError("cannot start qvbackend");
            break;
        }
        std::string printed;
        while (printed.find("13900139000") == std::string::npos) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 60000) != 1) break;
            char buf[4096];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            printed.append(buf, static_cast<size_t>(n));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(out[0]);
        if (printed.find("13900139000") == std::string::npos) {
            state.SkipWithError("no summary");
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_QvbackendStartToSummary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
