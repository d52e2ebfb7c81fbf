// vozudserver <port> [autofill]: the loopback Vozud server for the host's example; it runs
// until it is signalled (SIGTERM, SIGINT).
#include <QV/Testing/VozudServer.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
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
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    int sig = 0;
    sigwait(&set, &sig);
    server.stop();
    return 0;
}
