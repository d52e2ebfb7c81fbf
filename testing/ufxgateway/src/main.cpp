// ufxgateway [request port] [push port]: the loopback UFX gateway by itself, for the host's
// example. Orders are filled in two halves right after their entry. Ends on SIGINT or SIGTERM.
#include <QV/Testing/UfxGateway.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    QV::Testing::UfxGateway::Settings settings;
    settings.autoFill = true;
    settings.stockCash = 1000000; // enough to trade from the console
    QV::Testing::UfxGateway gateway(settings);
    const int requestPort = argc > 1 ? std::atoi(argv[1]) : 25000;
    const int pushPort = argc > 2 ? std::atoi(argv[2]) : requestPort + 1;
    if (requestPort < 0 || requestPort > 65535 || pushPort < 0 || pushPort > 65535 ||
        !gateway.start(static_cast<uint16_t>(requestPort), static_cast<uint16_t>(pushPort))) {
        std::fprintf(stderr, "ufxgateway: cannot listen on 127.0.0.1:%d and :%d\n", requestPort, pushPort);
        return 1;
    }
    std::printf("ufxgateway: listening on %s\n", gateway.tradeAddrs().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    gateway.stop();
    return 0;
}
