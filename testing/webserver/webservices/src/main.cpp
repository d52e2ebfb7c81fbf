// Serves the loopback web services on fixed ports for the terminal's local backend:
//   webservices [https port] [http port] [quote server port] [config.ini to write]
// Prints the hosts and the authority file a client must trust (WebBasisSettings::setExtraCaFile).
#include <QV/Testing/WebServices.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int)
{
    g_stop = 1;
}

bool portArg(int argc, char** argv, int i, int& out)
{
    out = argc > i ? std::atoi(argv[i]) : 0;
    return out >= 0 && out <= 65535;
}
} // namespace

int main(int argc, char** argv)
{
    int httpsPort = 0, httpPort = 0, quotePort = 0;
    if (!portArg(argc, argv, 1, httpsPort) || !portArg(argc, argv, 2, httpPort) || !portArg(argc, argv, 3, quotePort)) {
        std::fprintf(stderr, "usage: webservices [https port] [http port] [quote server port] [config.ini to write]\n");
        return 2;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QV::Testing::WebServices services(static_cast<std::uint16_t>(httpsPort), static_cast<std::uint16_t>(httpPort));
    services.setQuoteServer("127.0.0.1", quotePort);
    if (!services.start()) {
        std::fprintf(stderr, "webservices: cannot listen on the ports given\n");
        return 1;
    }
    if (argc > 4) {
        std::ofstream(argv[4], std::ios::trunc) << services.configIni("127.0.0.1", quotePort);
    }
    std::printf("web services on %s (area list on %s)\nauthority to trust: %s\nconfig.ini: %s/pc_config/config.ini\n",
                services.httpsHost().c_str(), services.plainHost().c_str(), services.caFile().c_str(),
                services.httpsHost().c_str());
    std::printf("demo users: 13800138000/Demo1234 (+86, trade 80012345/135790), 85291234567/Hk123456 (+852), "
                "13900139000/Plain999\n");
    std::fflush(stdout);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
