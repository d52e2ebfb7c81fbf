// vdefeed [port]: the loopback VDE feed server as a program, for the host examples. It sends
// a level-2 packet ten times a second (a snapshot, a trade and an index of a few Shanghai
// codes) to every connected client until it is ended (SIGINT or SIGTERM).
#include <QV/Testing/VdeFeedServer.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }

fast::Message snapshot(const std::string& code, std::uint64_t n)
{
    fast::Message level;
    level.setUInt("PriceLevelOperator", 1).setUInt("Price", 10300 + n % 50).setUInt("OrderQty", 5000000).setUInt("NumOrders", 2);
    fast::Message m;
    m.setUInt("DataTimeStamp", 93015).setUInt("ImageStatus", 1).setText("SecurityID", code).setUInt("PreClosePx", 10000)
        .setUInt("LastPx", 10250 + n % 50).setSequence("BidLevels", {level});
    return m;
}

fast::Message trade(const std::string& code, std::uint64_t n)
{
    fast::Message m;
    m.setUInt("TradeIndex", n).setUInt("TradeChannel", 3).setText("SecurityID", code).setUInt("TradeTime", 9301525)
        .setUInt("TradePrice", 10500).setUInt("TradeQty", 100000).setUInt("TradeMoney", 105000000)
        .setUInt("TradeBuyNo", 100 + n).setUInt("TradeSellNo", 200 + n).setText("TradeBSFlag", "B");
    return m;
}

fast::Message index(const std::string& code)
{
    fast::Message m;
    m.setUInt("DataTimeStamp", 93000).setText("SecurityID", code).setUInt("PreCloseIndex", 300000000)
        .setUInt("OpenIndex", 300000000).setUInt("Turnover", 123450).setUInt("HighIndex", 310000000)
        .setUInt("LowIndex", 290000000).setUInt("LastIndex", 305000000).setInt("CloseIndex", 0)
        .setUInt("TotalVolumeTraded", 1000000000);
    return m;
}
} // namespace

int main(int argc, char** argv)
{
    const int port = argc > 1 ? std::atoi(argv[1]) : 19001;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QV::Testing::VdeFeedServer server(std::string(), port);
    if (!server.ok()) {
        std::fprintf(stderr, "vdefeed: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("vdefeed: listening on %s\n", server.address().c_str());
    std::fflush(stdout);
    const char* codes[] = {"600000", "600036", "601318", "600519"};
    int clients = 0;
    for (std::uint64_t n = 1; !g_stop; ++n) {
        // A new client decodes from a fresh state: start the encoders over for it.
        if (server.acceptedConnections() != clients) {
            clients = server.acceptedConnections();
            server.resetEncoders();
        }
        const std::string code = codes[n % 4];
        server.sendPacket(6, {{3202, snapshot(code, n)}, {3201, trade(code, n)}});
        if (n % 10 == 0) server.sendPacket(7, {{3113, index("000300")}});
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the feed's own pace
    }
    return 0;
}
