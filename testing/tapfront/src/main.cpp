// tapfront: the loopback TAP front by itself, for the host's example.
//   tapfront [port] [user] [password] [account]
// Orders fill at once at their price; the front runs until its standard input closes.
#include <QV/Testing/TapFront.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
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
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    front.stop();
    return 0;
}
