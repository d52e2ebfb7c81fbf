// tradeagent: the loopback agents of the agent adapters' examples.
//   tradeagent <rpc port> [<adapter server port> [<broker> <account> <password>]]
// serves the trade agent's RPC on 127.0.0.1:<rpc port> and, with a second port, runs a
// bridge agent that connects to an adapter listening there (reconnecting every second).
// Both trade from one book.
//   tradeagent sync <rpc port> [<password>]
// serves the synchronous protocol (the synchronous agent adapter's) on 127.0.0.1:<rpc port>.
// Ends on SIGINT or SIGTERM.
#include <QV/Testing/BridgeAgent.h>
#include <QV/Testing/SyncTradeAgent.h>
#include <QV/Testing/TradeAgent.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <poll.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

int runSync(int argc, char** argv)
{
    QV::Testing::SyncTradeAgent agent;
    if (argc > 3) agent.setPassword(argv[3]);
    agent.setPageSize(100);
    if (!agent.start(std::atoi(argv[2]))) {
        std::cerr << "tradeagent: cannot listen on port " << argv[2] << "\n";
        return 1;
    }
    std::cout << "synchronous trade agent on 127.0.0.1:" << agent.port() << std::endl;
    while (!g_stop) ::poll(nullptr, 0, 200);
    agent.stop();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (std::string(argv[1]) == "sync" && argc < 3)) {
        std::cerr << "usage: tradeagent <rpc port> [<adapter server port> [<broker> <account> <password>]]\n"
                     "       tradeagent sync <rpc port> [<password>]\n";
        return 2;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    if (std::string(argv[1]) == "sync") return runSync(argc, argv);
    const std::string broker = argc > 5 ? argv[3] : "9999";
    const std::string account = argc > 5 ? argv[4] : "A0001";
    const std::string password = argc > 5 ? argv[5] : "secret";

    QV::Testing::TradeAgent agent;
    agent.setCredentials(broker, account, password);
    if (!agent.start(std::atoi(argv[1]))) {
        std::cerr << "tradeagent: cannot listen on port " << argv[1] << "\n";
        return 1;
    }
    std::cout << "trade agent on 127.0.0.1:" << agent.port() << std::endl;
    std::unique_ptr<QV::Testing::BridgeAgent> bridge;
    if (argc > 2) {
        bridge = std::make_unique<QV::Testing::BridgeAgent>(std::shared_ptr<QV::Testing::AgentBook>(&agent.book(), [](QV::Testing::AgentBook*) {}));
        bridge->setCredentials(broker, account, password);
        bridge->start("127.0.0.1", std::atoi(argv[2]));
        std::cout << "bridge agent connecting to 127.0.0.1:" << argv[2] << std::endl;
    }
    while (!g_stop) ::poll(nullptr, 0, 200);
    if (bridge) bridge->stop();
    agent.stop();
    return 0;
}
