// tapfront: the loopback TAP front by itself, for the host's example.
//   tapfront [port] [user] [password] [account]
// Orders fill at once at their price; the front runs until SIGINT or SIGTERM.
#include <QV/Testing/TapFront.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Blocked before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const int port = argc > 1 ? std::atoi(argv[1]) : 17001;
    QV::Testing::TapFront front;
    if (argc > 3) front.setCredentials(argv[2], argv[3]);
    if (argc > 4) front.setAccount(argv[4]);
    front.setAutoFill(true);
    if (!front.start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "tapfront: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("tapfront listening on 127.0.0.1:%u\n", front.port());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    front.stop();
    return 0;
}
