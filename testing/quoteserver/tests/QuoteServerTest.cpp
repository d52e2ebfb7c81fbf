// The loopback quote server's own safety: setters from any thread while clients are served,
// a client that stops reading, and stop() with everything flowing. Bare clients only; what
// the terminal makes of the pushes is the backend's tests' business.

#include "RawQuoteClient.h"

#include "QuoteWireTickStockDetailPc.pb.h"

#include <QV/Testing/DayDeals.h>
#include <QV/Testing/ProcessCounts.h>
#include <QV/Testing/DayWalk.h>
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
using QV::Testing::DayWalk;
using QV::Testing::QuoteServer;
using QV::Testing::ServerClock;
using Instrument = QuoteServer::Instrument;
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

// The tape's deals are the day's: a subscription's answer carries the day's newest deals of
// the path, a push its trade numbered after every deal stamped before it (the path's by the
// clock and the pushes before it), and the day's list holds each push under its number. Before
// the day's first deal the tape answers with its own few, after the deals it was told of.
// A terminal a test starts holds none of the server's sockets, listening or accepted.
TEST(QuoteServer, ItsSocketsStayOutOfProgramsTheTestStarts)
{
    QuoteServer server;
    RawQuoteClient client(server.port());
    ASSERT_TRUE(client.connected());
    client.startReading();
    client.subscribe(kQsSome, "0", "1");
    ASSERT_TRUE(server.waitFor([&] { return client.received(14) >= 1; }));
    EXPECT_EQ(QV::Testing::inheritableSockets(), 0);
}

TEST(QuoteServer, DealsAreNumberedAsTheDaysDealsWithThePushesAmongThem)
{
    // Wednesday 16 December 2026 in Hong Kong, exchange hours: 08:00 before the open.
    const std::int64_t hk0800 = 1797379200000LL;
    const auto order = [](const quotewire::PCTrustInfoLst& list, int k) { return std::stoll(list.trustlst(k).order()); };
    for (const auto& c : {std::pair<const char*, long long>{"00001", 19996}, {"00002", 1}}) {
        SCOPED_TRACE(c.first);
        QuoteServer server;
        auto clock = std::make_shared<ServerClock>();
        clock->set(hk0800, false);
        server.setClock(clock);
        server.setDealsBefore("HKEX", "00001", 19995);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{"HKEX", c.first}}, "7");
        ASSERT_TRUE(server.waitFor([&] { return client.received(7) >= 1; }));
        quotewire::PCTrustInfoLst list;
        ASSERT_TRUE(list.ParseFromString(client.lastContent(7)));
        ASSERT_EQ(list.trustlst_size(), 5);
        for (int k = 0; k < list.trustlst_size(); ++k) EXPECT_EQ(order(list, k), c.second + k);
        server.stop();
    }

    // 10:00, half an hour into the day, the clock standing still; then a minute later.
    QuoteServer server;
    auto clock = std::make_shared<ServerClock>();
    clock->set(hk0800 + 2 * 3600000LL, false);
    server.setClock(clock);
    server.setDealsBefore("HKEX", "00001", 19995);
    const Instrument* listed = nullptr;
    for (const auto& i : server.instruments())
        if (i.exchange == "HKEX" && i.code == "00001") listed = &i;
    ASSERT_NE(listed, nullptr);
    const int day = static_cast<int>((hk0800 + 8 * 3600000LL) / 86400000);
    const DayWalk walk(ServerClock::Market::HongKong, DayWalk::seedOf("HKEX", "00001"),
                       static_cast<std::int64_t>(listed->preClose * 1000.0 + 0.5), day, false);
    const std::int64_t perDay = DayWalk::dealsPerDay("HKEX", "00001");
    const auto byClock = [&] {
        const std::int64_t local = clock->nowMs() + 8 * 3600000LL - static_cast<std::int64_t>(day) * 86400000;
        return walk.dealsBy(walk.msDoneAt(local), perDay);
    };
    const std::int64_t at1000 = byClock();
    ASSERT_EQ(at1000, 1819) << "the deals of the first 1,800 of the day's 19,800 trading seconds";

    RawQuoteClient client(server.port());
    ASSERT_TRUE(client.connected());
    client.startReading();
    client.subscribe({{"HKEX", "00001"}}, "7");
    ASSERT_TRUE(server.waitFor([&] { return client.received(7) >= 1; }));
    quotewire::PCTrustInfoLst answer;
    ASSERT_TRUE(answer.ParseFromString(client.lastContent(7)));
    ASSERT_EQ(answer.trustlst_size(), 5);
    for (int k = 0; k < 5; ++k) {
        const DayWalk::Deal d = walk.deal(at1000 - 4 + k, perDay, DayWalk::codeSeed("00001"));
        EXPECT_EQ(order(answer, k), at1000 - 4 + k);
        EXPECT_EQ(std::stoll(answer.trustlst(k).time()),
                  d.msOfDay / 3600000 * 10000 + d.msOfDay / 60000 % 60 * 100 + d.msOfDay / 1000 % 60);
        EXPECT_DOUBLE_EQ(std::stod(answer.trustlst(k).price()), static_cast<double>(d.price) / 1000.0);
    }

    // Pushes one at a time, each the newest deal: the day's count by the clock and the pushes so far.
    std::int64_t pushes = 0;
    const auto pushOnce = [&]() -> quotewire::PCTrustInfoLst {
        const std::int64_t before = client.received(7);
        server.setPushRate(PushKind::Deals, 20);
        EXPECT_TRUE(server.waitFor([&] { return client.received(7) > before; }));
        server.setPushRate(PushKind::Deals, 0);
        // Every push sent has come (the answer was the first message).
        pushes = server.pushesSent(PushKind::Deals);
        EXPECT_TRUE(server.waitFor([&] { return client.received(7) == 1 + pushes; }));
        quotewire::PCTrustInfoLst last;
        EXPECT_TRUE(last.ParseFromString(client.lastContent(7)));
        return last;
    };
    for (const int minutes : {0, 1}) {
        SCOPED_TRACE(minutes);
        clock->set(hk0800 + 2 * 3600000LL + minutes * 60000LL, false);
        const quotewire::PCTrustInfoLst last = pushOnce();
        ASSERT_EQ(last.trustlst_size(), 1);
        EXPECT_EQ(order(last, 0), byClock() + pushes);
        EXPECT_EQ(last.trustlst(0).time(), minutes ? "100100" : "100000");
        // The day's list holds it under its number.
        std::vector<DayWalk::Deal> day;
        const std::int64_t local = clock->nowMs() + 8 * 3600000LL - static_cast<std::int64_t>(walk.day()) * 86400000;
        const std::int64_t count = server.dayDeals()->deals("HKEX:00001", walk, perDay, DayWalk::codeSeed("00001"), local,
                                                            order(last, 0), order(last, 0), &day);
        EXPECT_EQ(count, order(last, 0)) << "the newest deal of the day";
        ASSERT_EQ(day.size(), 1u);
        EXPECT_EQ(day[0].order, order(last, 0));
        EXPECT_DOUBLE_EQ(static_cast<double>(day[0].price) / 1000.0, std::stod(last.trustlst(0).price()));
        EXPECT_EQ(day[0].msOfDay / 1000, (10 * 3600 + minutes * 60));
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
    // The lists flow at the rate (their rows trade at most once a second, and the rows' single
    // views go with those trades).
    ASSERT_TRUE(server.waitFor([&] { return reader.receivedAll() > 1000; }, 20s));
    const auto from = std::chrono::steady_clock::now();
    server.stop();
    const auto took = std::chrono::steady_clock::now() - from;
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(server.waitFor([&] { return reader.closedByServer(); }));
    qsAllRates(server, 0);
    EXPECT_TRUE(server.held().empty());
    EXPECT_TRUE(server.snapshotSubscriptions().empty());
}
