// The loopback quote server's own safety: setters from any thread while clients are served,
// a client that stops reading, and stop() with everything flowing. Bare clients only; what
// the terminal makes of the pushes is the backend's tests' business.

#include "RawQuoteClient.h"

#include "QuoteWireTickStockDetailPc.pb.h"

#include <QV/Testing/QuoteServer.h>
#include <QV/Testing/ServerClock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using QV::Testing::QuoteServer;
using QV::Testing::ServerClock;
using PushKind = QuoteServer::PushKind;

const std::vector<std::pair<std::string, std::string>> kQsSome = {
    {"HKEX", "00001"}, {"HKEX", "00002"}, {"SESH", "600000"}, {"SESZ", "000001"}, {"NASDAQ", "AAPL"}};

// Every kind and every list the server pushes.
void qsHoldEverything(RawQuoteClient& c)
{
    for (const char* kind : {"4", "5", "6", "7", "8"}) c.subscribe(kQsSome, kind);
    for (const char* list : {"1", "2", "4", "5", "6"}) c.subscribe(kQsSome, "0", list);
}

void qsAllRates(QuoteServer& server, int rate)
{
    for (int k = 0; k < QuoteServer::kPushKinds; ++k) server.setPushRate(static_cast<PushKind>(k), rate);
}

} // namespace

// A block's server-sorted list is answered as a sorted list (20); the window of the watch list,
// which the terminal sorts itself, as a snapshot list (14), the message its quotes are read from.
TEST(QuoteServer, ListWindowsAnswerWithTheMessageOfTheirType)
{
    struct Case {
        const char* listType;
        int message;
    };
    for (const Case c : {Case{"1", 14}, Case{"2", 20}}) {
        QuoteServer server;
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe(kQsSome, "0", c.listType);
        ASSERT_TRUE(server.waitFor([&] { return client.received(c.message) >= 1; })) << c.listType;
        EXPECT_EQ(client.received(c.message == 14 ? 20 : 14), 0) << c.listType;
        server.stop();
    }
}

// The web service's day of an instrument may hold deals before the server's own tape; the
// tape's sequence numbers follow them, so both peers number the day alike.
TEST(QuoteServer, DealsAreNumberedAfterTheDaysDealsBefore)
{
    QuoteServer server;
    server.setDealsBefore("HKEX", "00001", 19995);
    struct Case {
        const char* code;
        long long first;
    };
    for (const Case c : {Case{"00001", 19996}, Case{"00002", 1}}) {
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{"HKEX", c.code}}, "7");
        ASSERT_TRUE(server.waitFor([&] { return client.received(7) >= 1; })) << c.code;
        quotewire::PCTrustInfoLst list;
        ASSERT_TRUE(list.ParseFromString(client.lastContent(7)));
        ASSERT_EQ(list.trustlst_size(), 5) << c.code;
        for (int k = 0; k < list.trustlst_size(); ++k)
            EXPECT_EQ(std::stoll(list.trustlst(k).order()), c.first + k) << c.code;
    }
    server.stop();
}

TEST(QuoteServer, SettersFromOtherThreadsWhileClientsAreServed)
{
    QuoteServer server;
    RawQuoteClient a(server.port()), b(server.port());
    ASSERT_TRUE(a.connected() && b.connected());
    a.startReading();
    b.startReading();
    qsHoldEverything(a);
    qsHoldEverything(b);
    qsAllRates(server, 200);

    std::atomic<bool> done{false};
    std::vector<std::thread> setters;
    setters.emplace_back([&] {
        for (int n = 0; !done; ++n) {
            auto clock = std::make_shared<ServerClock>();
            clock->set(1797400000000LL + n * 60000LL);
            clock->forcePhase(ServerClock::Market::US, n % 2 ? ServerClock::Phase::AfterHours : ServerClock::Phase::PreMarket);
            server.setClock(clock);
            std::this_thread::sleep_for(1ms);
        }
    });
    setters.emplace_back([&] {
        for (int n = 0; !done; ++n) {
            server.setStatus("HKEX", "00002", static_cast<QuoteServer::Status>(n % 3));
            server.holdSnapshots("HKEX", "00001", n % 2 == 0);
            server.setMaxUnsentBytes((8u + n % 2) * 1024 * 1024);
            std::this_thread::sleep_for(1ms);
        }
    });
    setters.emplace_back([&] {
        for (int n = 0; !done; ++n) {
            server.setPushRate(static_cast<PushKind>(n % QuoteServer::kPushKinds), 100 + n % 300);
            server.pushSnapshotsNow();
            server.pushHeldNow();
            (void)server.held();
            (void)server.pushesSent(PushKind::Book);
        }
    });
    std::this_thread::sleep_for(1500ms);
    done = true;
    for (auto& t : setters) t.join();

    // Every kind reached both clients: snapshots 4, time-share 5, books 6, deals 7, K-lines 8,
    // lists 13, 20, 22, 23.
    for (RawQuoteClient* c : {&a, &b})
        for (int type : {4, 5, 6, 7, 8, 13, 20, 22, 23}) EXPECT_GT(c->received(type), 0) << "type " << type;
    EXPECT_EQ(server.slowClientsDropped(), 0);
    EXPECT_FALSE(a.closedByServer());
    EXPECT_FALSE(b.closedByServer());
}

// A client that stops reading is dropped once its unsent data passes the bound, and counted;
// the others go on receiving. (Without the bound its queue grew without end.)
TEST(QuoteServer, AClientThatStopsReadingIsDroppedAndTheOthersServed)
{
    QuoteServer server;
    server.setMaxUnsentBytes(256 * 1024);
    RawQuoteClient stalled(server.port()), reader(server.port());
    reader.startReading();
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& i : server.instruments()) all.emplace_back(i.exchange, i.code);
    stalled.subscribe(all, "0", "1");
    reader.subscribe(kQsSome, "4");
    server.setPushRate(PushKind::SortedList, 1000);
    server.setPushRate(PushKind::Snapshot, 100);
    ASSERT_TRUE(server.waitFor([&] { return server.slowClientsDropped() == 1; }, 60s));
    const auto before = reader.received(4);
    EXPECT_TRUE(server.waitFor([&] { return reader.received(4) >= before + 20; }));
    EXPECT_FALSE(reader.closedByServer());
    EXPECT_EQ(server.slowClientsDropped(), 1);
}

// stop() with every kind flowing, a stalled client and a reading one returns within a second;
// afterwards every method returns at once.
TEST(QuoteServer, StopWithPushesFlowingEndsWithinASecond)
{
    QuoteServer server;
    RawQuoteClient stalled(server.port()), reader(server.port());
    reader.startReading();
    qsHoldEverything(stalled);
    qsHoldEverything(reader);
    qsAllRates(server, 1000);
    ASSERT_TRUE(server.waitFor([&] { return reader.receivedAll() > 2000; }));
    const auto from = std::chrono::steady_clock::now();
    server.stop();
    const auto took = std::chrono::steady_clock::now() - from;
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(server.waitFor([&] { return reader.closedByServer(); }));
    qsAllRates(server, 0);
    EXPECT_TRUE(server.held().empty());
    EXPECT_TRUE(server.snapshotSubscriptions().empty());
}
