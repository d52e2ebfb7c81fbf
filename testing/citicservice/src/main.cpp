// citicservice [port] [config file]: the loopback CITIC service by itself, for the host's
// example; it writes the stand-in helper's configuration file when one is named. Orders are
// filled in two halves right after their answers. Ends on SIGINT or SIGTERM.
#include <QV/Testing/CiticService.h>
#include <QV/Testing/StopSignals.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QV::Testing::StopSignals stopSignals;

    QV::Testing::CiticService::Settings settings;
    settings.autoFill = true;
    QV::Testing::CiticService service(settings);
    const int port = argc > 1 ? std::atoi(argv[1]) : 27000;
    if (port < 0 || port > 65535 || !service.start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "citicservice: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    if (argc > 2 && !service.writeConfig(argv[2])) {
        std::fprintf(stderr, "citicservice: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("citicservice: listening on 127.0.0.1:%u\n", static_cast<unsigned>(service.port()));
    std::fflush(stdout);
    stopSignals.wait();
    service.stop();
    return 0;
}
