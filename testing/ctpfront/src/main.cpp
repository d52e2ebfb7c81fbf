// ctpfront: the loopback CTP trader and market-data fronts by themselves, for the host's example.
//   ctpfront [trade port] [md port] [broker] [user] [password] [instruments]
// Orders fill at once at their price; subscribed instruments get depth data every second;
// the fronts run until SIGINT or SIGTERM.
#include <QV/Testing/CtpFront.h>
#include <QV/Testing/StopSignals.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QV::Testing::StopSignals stopSignals;

    const int tradePort = argc > 1 ? std::atoi(argv[1]) : 17201;
    const int mdPort = argc > 2 ? std::atoi(argv[2]) : 17202;
    QV::Testing::CtpFront front;
    if (argc > 5) front.setCredentials(argv[3], argv[4], argv[5]);
    front.generateInstruments(argc > 6 ? std::atoi(argv[6]) : 100);
    front.setAutoFill(true);
    front.setDepthInterval(std::chrono::milliseconds(1000));
    if (!front.start(static_cast<uint16_t>(tradePort), static_cast<uint16_t>(mdPort))) {
        std::fprintf(stderr, "ctpfront: cannot listen on 127.0.0.1:%d and %d\n", tradePort, mdPort);
        return 1;
    }
    std::printf("ctpfront listening on 127.0.0.1:%u (trade) and 127.0.0.1:%u (market data)\n", front.tradePort(),
                front.mdPort());
    std::fflush(stdout);
    stopSignals.wait();
    front.stop();
    return 0;
}
