// usfeed [port]: the loopback US stock feed as a program, for the host examples. Every
// client gets the code list of a few codes, then ten quotes and trades a second timed
// now, until the program is ended (SIGINT or SIGTERM).
#include <QV/Testing/UsFeedServer.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }
} // namespace

int main(int argc, char** argv)
{
    using QV::Testing::UsFeedServer;
    const int port = argc > 1 ? std::atoi(argv[1]) : 19301;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    UsFeedServer server(port);
    if (server.port() <= 0) {
        std::fprintf(stderr, "usfeed: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("usfeed: listening on %s\n", server.address().c_str());
    std::fflush(stdout);
    const char* codes[] = {"AAPL", "MSFT", "IBM", "SPY"};
    const char* foreign[] = {"", "", "XNYS", "ARCX"};
    int clients = 0;
    for (long long n = 1; !g_stop; ++n) {
        if (server.acceptedConnections() != clients) {
            clients = server.acceptedConnections();
            for (int i = 0; i < 4; ++i) server.send(UsFeedServer::codeList(codes[i], foreign[i], "XNAS"));
        }
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        const int day = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
        const int time = tm.tm_hour * 10000000 + tm.tm_min * 100000 + tm.tm_sec * 1000 + static_cast<int>(n % 1000);
        const char* code = codes[n % 4];
        server.send(UsFeedServer::quote(code, "XNAS", day, time, 100 + (n % 50) * 0.01, 1000 * n));
        server.send(UsFeedServer::trade(code, day, time, n, 100 + (n % 50) * 0.01, 100));
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the feed's own pace
    }
    return 0;
}
