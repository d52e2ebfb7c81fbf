// vozudserver <port> [autofill]: the loopback Vozud server for the host's example; it runs
// until it is signalled (SIGTERM, SIGINT).
#include <QV/Testing/StopSignals.h>
#include <QV/Testing/VozudServer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QV::Testing::StopSignals stopSignals;
    QV::Testing::VozudServerSettings settings;
    settings.autoFill = argc > 2 && std::strcmp(argv[2], "autofill") == 0;
    QV::Testing::VozudServer server(settings);
    const int port = argc > 1 ? std::atoi(argv[1]) : 23000;
    if (!server.start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "vozudserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("vozudserver: listening on %s (user %s, site %s, station %s)\n", server.address().c_str(),
                settings.user.c_str(), settings.site.c_str(), settings.station.c_str());
    std::fflush(stdout);
    stopSignals.wait();
    server.stop();
    return 0;
}
