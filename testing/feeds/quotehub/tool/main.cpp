// quotehub [port]: the loopback quote hub as a program, for the host examples. It answers
// subscriptions and instrument queries and, ten times a second, pushes one record of each
// kind (status, level 1, index, level 2, order, trade), and a batch of level-1 records
// once a second, until it is ended (SIGINT or SIGTERM).
#include <QV/Testing/QuoteHub.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }
} // namespace

int main(int argc, char** argv)
{
    const int port = argc > 1 ? std::atoi(argv[1]) : 19201;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QV::Testing::QuoteHub hub(port);
    if (hub.port() <= 0) {
        std::fprintf(stderr, "quotehub: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("quotehub: listening on %s\n", hub.address().c_str());
    std::fflush(stdout);
    for (int n = 1; !g_stop; ++n) {
        for (int kind = 1000; kind <= 1006; ++kind)
            if (kind != 1002) hub.push(kind, 1);
        if (n % 10 == 0) hub.pushBatches(1001, 5, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the hub's own pace
    }
    return 0;
}
