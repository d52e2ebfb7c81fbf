// omdfeed [port]: the loopback OMD feed server as a program, for the host examples. Ten
// times a second it sends a Trade Ticker of one of a few Hong Kong codes, timed in the
// morning session of the current day (Hong Kong time), until it is ended (SIGINT, SIGTERM).
#include <QV/Testing/OmdFeedServer.h>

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
    const int port = argc > 1 ? std::atoi(argv[1]) : 19101;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QV::Testing::OmdFeedServer server(port);
    if (server.port() <= 0) {
        std::fprintf(stderr, "omdfeed: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("omdfeed: listening on %s\n", server.address().c_str());
    std::fflush(stdout);
    using namespace std::chrono;
    const int64_t day = duration_cast<seconds>(system_clock::now().time_since_epoch()).count() / 86400 * 86400;
    const uint64_t morning = static_cast<uint64_t>(day + 2 * 3600) * 1000000000ull; // 10:00 in Hong Kong
    const uint32_t codes[] = {700, 5, 1299, 388};
    uint32_t seq = 0;
    for (uint64_t n = 1; !g_stop; ++n) {
        const uint32_t code = codes[n % 4];
        const std::string ticker = QV::Testing::OmdFeedServer::tradeTicker(code, static_cast<uint32_t>(n),
                                                                           350000 + static_cast<int32_t>(n % 100) * 200,
                                                                           100 * (1 + n % 10));
        server.sendBody(QV::Testing::OmdFeedServer::block(1, ++seq, 1, ticker, morning + n * 100000000ull));
        std::this_thread::sleep_for(milliseconds(100)); // the feed's own pace
    }
    return 0;
}
