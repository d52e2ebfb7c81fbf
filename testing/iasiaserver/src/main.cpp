// iasiaserver <request port> <push port> [autofill]: the loopback iAsia broker for the host's
// example, until SIGINT or SIGTERM. The account is C1001 with the sign-on password
// "ia-Sign-01" and the trade password "ia-Trade-02".
#include <QV/Testing/IAsiaServer.h>
#include <QV/Testing/StopSignals.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QV::Testing::StopSignals stopSignals;
    if (argc < 3) {
        std::fprintf(stderr, "usage: iasiaserver <request port> <push port> [autofill]\n");
        return 2;
    }
    QV::Testing::IAsiaServerSettings settings;
    settings.autoFill = argc > 3 && std::strcmp(argv[3], "autofill") == 0;
    QV::Testing::IAsiaServer server(settings);
    if (!server.start(static_cast<uint16_t>(std::atoi(argv[1])), static_cast<uint16_t>(std::atoi(argv[2])))) {
        std::fprintf(stderr, "iasiaserver: cannot listen on ports %s and %s\n", argv[1], argv[2]);
        return 1;
    }
    std::printf("iasiaserver: requests on 127.0.0.1:%u, pushes on 127.0.0.1:%u\n", server.apiPort(), server.pushPort());
    std::fflush(stdout);
    stopSignals.wait();
    server.stop();
    return 0;
}
