// apexserver <port> [autofill]: the loopback Apex system for the host's example, until SIGINT
// or SIGTERM. The link signs on as "apexuser" with "apexpass"; customer 100001 has the trade
// password "246810", customer 100002 "135790".
#include <QV/Testing/ApexServer.h>
#include <QV/Testing/StopSignals.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QV::Testing::StopSignals stopSignals;
    if (argc < 2) {
        std::fprintf(stderr, "usage: apexserver <port> [autofill]\n");
        return 2;
    }
    QV::Testing::ApexServerSettings settings;
    settings.autoFill = argc > 2 && std::strcmp(argv[2], "autofill") == 0;
    QV::Testing::ApexServer server(settings);
    if (!server.start(static_cast<uint16_t>(std::atoi(argv[1])))) {
        std::fprintf(stderr, "apexserver: cannot listen on port %s\n", argv[1]);
        return 1;
    }
    std::printf("apexserver: on 127.0.0.1:%u\n", server.port());
    std::fflush(stdout);
    stopSignals.wait();
    server.stop();
    return 0;
}
