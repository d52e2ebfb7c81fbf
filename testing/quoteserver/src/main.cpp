// Serves the loopback quote server on a port: quoteserver [port] [pushes per second]; the rate
// holds for every kind a client subscribes to.
#include <QV/Testing/QuoteServer.h>

#include <QV/Base/Common/ProgramLocale.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int)
{
    g_stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    QV::Base::Common::setProgramLocale();
    const int port = argc > 1 ? std::atoi(argv[1]) : 0;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 10;
    if (port < 0 || port > 65535 || rate < 0 || rate > 1000) {
        std::fprintf(stderr, "usage: quoteserver [port 0-65535] [pushes per second of each kind 0-1000]\n");
        return 2;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QV::Testing::QuoteServer server(static_cast<std::uint16_t>(port));
    for (int k = 0; k < QV::Testing::QuoteServer::kPushKinds; ++k)
        server.setPushRate(static_cast<QV::Testing::QuoteServer::PushKind>(k), rate);
    std::printf("quote server on %s, key \"test-key\", %zu instruments\n", server.address().c_str(),
                server.instruments().size());
    std::fflush(stdout);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
