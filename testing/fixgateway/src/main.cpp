// fixgateway <port> <data dictionary> [autofill]: the loopback FIX 4.2 gateway for the host's
// example, until SIGINT or SIGTERM. It takes the session CICCGW <-> QVTRADE.
#include <QV/Testing/FixGateway.h>
#include <QV/Testing/StopSignals.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QV::Testing::StopSignals stopSignals;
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
    std::printf("fixgateway: FIX 4.2 on port %u\n", gateway.port());
    std::fflush(stdout);
    stopSignals.wait();
    gateway.stop();
    return 0;
}
