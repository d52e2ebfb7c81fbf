// kcbpserver [port]: the loopback KCBP server by itself, for the host's example. Orders are
// filled in two halves by the order queries that follow them. Ends on SIGINT or SIGTERM.
#include <QV/Testing/KcbpServer.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Block the ending signals before any thread starts, so that only sigwait takes them.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    QV::Testing::KcbpServer::Settings settings;
    settings.autoFill = true;
    QV::Testing::KcbpServer server(settings);
    int port = argc > 1 ? std::atoi(argv[1]) : 21000;
    if (port < 0 || port > 65535 || !server.start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "kcbpserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("kcbpserver: listening on %s\n", server.address().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    server.stop();
    return 0;
}
