// fixgateway <port> <data dictionary> [autofill]: the loopback FIX 4.2 gateway for the host's
// example, until SIGINT or SIGTERM. It takes the session CICCGW <-> QVTRADE.
#include <QV/Testing/FixGateway.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fixgateway <port> <data dictionary> [autofill]\n");
        return 2;
    }
    QV::Testing::FixGatewaySettings settings;
    settings.dictionary = argv[2];
    settings.autoFill = argc > 3 && std::strcmp(argv[3], "autofill") == 0;
    QV::Testing::FixGateway gateway(settings);
    if (!gateway.start(static_cast<uint16_t>(std::atoi(argv[1])))) {
        std::fprintf(stderr, "fixgateway: cannot listen on port %s\n", argv[1]);
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("fixgateway: FIX 4.2 on port %u\n", gateway.port());
    std::fflush(stdout);
    while (!g_stop) ::pause();
    gateway.stop();
    return 0;
}
