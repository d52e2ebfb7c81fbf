// The broker quote bridge: quote pushes turned into level-1 ticks, and the bridge over the
// real QuoteGate against the loopback server's quote service.
#include "BrokerTestSupport.h"

#include <SarvikBLL/BrokerQuote.h>
#include <SarvikBLL/communication/QuoteDef.h>

#include <QV/Testing/OmsServer.h>

#include <ordersystem/Comm/QuoteRecords.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

using brokertest::eventually;
using QV::Testing::OmsServer;
using Tick = Market::QuoteDef::L1TickEx;

namespace {

using namespace std::chrono_literals;

struct Ticks {
    std::mutex mutex;
    std::vector<Tick> snapshot;
    std::vector<Tick> book;
    int logins = 0;

    void attach(BrokerQuote& bq)
    {
        bq.m_sigTick.connect([this](Tick* t) {
            std::lock_guard<std::mutex> lock(mutex);
            snapshot.push_back(*t);
        });
        bq.m_sigQuote10.connect([this](Tick* t) {
            std::lock_guard<std::mutex> lock(mutex);
            book.push_back(*t);
        });
        bq.m_sigLogined.connect([this] {
            std::lock_guard<std::mutex> lock(mutex);
            ++logins;
        });
    }
    size_t sizes(size_t& books)
    {
        std::lock_guard<std::mutex> lock(mutex);
        books = book.size();
        return snapshot.size();
    }
    int loginCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return logins;
    }
};

kelmos::QuoteData quote(int exchange, int phase)
{
    kelmos::QuoteData q;
    std::memset(&q, 0, sizeof q);
    q.Exch = static_cast<QV::ExchangeIDType>(exchange);
    std::memset(q.Code, 'C', sizeof q.Code); // fills its field: no terminating zero
    q.LastPrice = 10.5;
    q.NominalPrice = 10.4;
    q.Vol = 123456789012LL;
    q.Turnover = 77.5;
    q.PreClosePx = 10;
    q.Close = 10.45;
    q.Phase = phase;
    for (int i = 0; i < 5; ++i) {
        q.Levels[i].BidPx = 10 - i * 0.1;
        q.Levels[i].BidVol = 2147483000 + i;
        q.Levels[i].AskPx = 11 + i * 0.1;
        q.Levels[i].AskVol = 100 * (i + 1);
    }
    return q;
}

TEST(BrokerQuoteTicks, ExchangesRaiseOnceOrTwice)
{
    struct Row {
        int exchange;
        std::vector<int32_t> raised;
    } const rows[] = {{1, {7}}, {2, {9, 10}}, {3, {5}}, {4, {6}}, {5, {0}}, {99, {0}}};
    for (const auto& r : rows) {
        BrokerQuote bq;
        Ticks ticks;
        ticks.attach(bq);
        const kelmos::QuoteData q = quote(r.exchange, kelmos::PHASE_REGULAR_MARKET);
        bq.onQuote(&q);
        ASSERT_EQ(ticks.snapshot.size(), r.raised.size()) << r.exchange;
        ASSERT_EQ(ticks.book.size(), r.raised.size()) << r.exchange;
        for (size_t i = 0; i < r.raised.size(); ++i) {
            EXPECT_EQ(ticks.snapshot[i].key.exchange, r.raised[i]);
            EXPECT_EQ(ticks.book[i].key.exchange, r.raised[i]);
            EXPECT_EQ(std::string(ticks.snapshot[i].key.code), std::string(31, 'C')); // cut to the key's room
        }
        const Tick& s = ticks.snapshot.front();
        EXPECT_DOUBLE_EQ(s.last, 10.4); // the nominal price, not the last
        EXPECT_EQ(s.volume, 123456789012LL);
        EXPECT_DOUBLE_EQ(s.amount, 77.5);
        EXPECT_DOUBLE_EQ(s.close, 10.45);
        EXPECT_EQ(s.bidVolume[4], 2147483004LL);
        const Tick& b = ticks.book.front();
        EXPECT_EQ(b.last, 0);
        EXPECT_EQ(b.volume, 0);
        EXPECT_DOUBLE_EQ(b.askPrice[2], 11.2);
        EXPECT_EQ(b.askVolume[2], 300);
    }
    BrokerQuote bq;
    bq.onQuote(nullptr);
    bq.onTrade(nullptr);
}

TEST(BrokerQuoteTicks, PhasesGiveStatusAndTradingState)
{
    struct Row {
        int phase;
        char status;
        int state;
    } const rows[] = {{0, '1', 0}, {1, '3', 2}, {2, '8', 1}, {3, '9', 3}, {4, '3', 4}, {5, '5', 0}, {6, '1', 0}, {17, '3', 2}};
    for (const auto& r : rows) {
        Tick t;
        BrokerQuote::toSnapshotTick(quote(1, r.phase), t);
        EXPECT_EQ(t.timeStatus, r.status) << r.phase;
        EXPECT_EQ(t.tradingPhase, r.state) << r.phase;
    }
}

TEST(BrokerQuoteTicks, RequestsBeforeInitThrow)
{
    BrokerQuote bq;
    EXPECT_THROW(bq.start(), std::runtime_error);
    EXPECT_THROW(bq.reqSubscribeQuote(QV::EXCHANGE_HKEX, "00700"), std::runtime_error);
    EXPECT_THROW(bq.reqUnsubscribeQuote(QV::EXCHANGE_HKEX, "00700"), std::runtime_error);
    EXPECT_FALSE(bq.isLogined());
}

size_t threadCount()
{
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

kelmos::QuoteGateTimings fastTimings()
{
    kelmos::QuoteGateTimings t;
    t.reconnectDelay = 50ms;
    t.heartbeatInterval = 50ms;
    t.receiveTimeout = 400ms;
    return t;
}

TEST(BrokerQuoteEndToEnd, LogsInSubscribesReceivesAndUnsubscribes)
{
    OmsServer server;
    server.addUser("feed", "feed-pw");
    BrokerQuote bq(fastTimings());
    Ticks ticks;
    ticks.attach(bq);
    bq.init("127.0.0.1", server.port(), "feed", "feed-pw");
    EXPECT_EQ(bq.start(), 0);
    ASSERT_TRUE(eventually([&] { return bq.isLogined(); }));
    // The state turns logged-in on the link's thread just before the login signal is raised there.
    ASSERT_TRUE(eventually([&] { return ticks.loginCount() >= 1; }));
    EXPECT_EQ(ticks.loginCount(), 1);

    bq.reqSubscribeQuote(static_cast<QV::ExchangeIDType>(0), "00700"); // not sent
    bq.reqSubscribeQuote(QV::EXCHANGE_HKEX, "");                        // not sent
    bq.reqSubscribeQuote(QV::EXCHANGE_HKEX, "00700");
    bq.reqSubscribeQuote(QV::EXCHANGE_US, "AAPL");
    ASSERT_TRUE(server.waitForSubscriptions(2));
    EXPECT_EQ(server.subscriptionCount(), 2u);

    OmsServer::QuoteFeed feed;
    feed.recordsPerSecond = 0;
    feed.count = 20;
    feed.tradeEvery = 0;
    server.startQuoteFeed(feed);
    size_t books = 0;
    // Ten Hong Kong quotes raise once each, ten US quotes twice.
    ASSERT_TRUE(eventually([&] { return ticks.sizes(books) == 30 && books == 30; }));
    {
        std::lock_guard<std::mutex> lock(ticks.mutex);
        size_t nasdaq = 0, nyse = 0, hk = 0;
        for (const auto& t : ticks.snapshot) {
            nasdaq += t.key.exchange == 9;
            nyse += t.key.exchange == 10;
            hk += t.key.exchange == 7;
        }
        EXPECT_EQ(hk, 10u);
        EXPECT_EQ(nasdaq, 10u);
        EXPECT_EQ(nyse, 10u);
    }
    bq.reqUnsubscribeQuote(QV::EXCHANGE_HKEX, "00700");
    EXPECT_TRUE(server.waitForSubscriptions(1) && eventually([&] { return server.subscriptionCount() == 1; }));
}

TEST(BrokerQuoteEndToEnd, AStaleLinkIsLoggedInAgainAndReinitAddsNoThread)
{
    OmsServer server;
    server.addUser("feed", "feed-pw");
    BrokerQuote bq(fastTimings());
    Ticks ticks;
    ticks.attach(bq);
    bq.init("127.0.0.1", server.port(), "feed", "feed-pw");
    bq.start();
    ASSERT_TRUE(eventually([&] { return bq.isLogined(); }));

    // The service falls silent: the receive time-out ends the link and the bridge notices.
    server.setSilent(true);
    ASSERT_TRUE(eventually([&] { return !bq.isLogined(); }));
    server.setSilent(false);
    ASSERT_TRUE(eventually([&] { return bq.isLogined() && ticks.loginCount() >= 2; }));

    // The quote-server client calls init and start again after its own reconnects.
    const size_t threads = threadCount();
    for (int i = 0; i < 5; ++i) {
        bq.init("127.0.0.1", server.port(), "feed", "feed-pw");
        bq.start();
    }
    ASSERT_TRUE(eventually([&] { return bq.isLogined(); }));
    EXPECT_LE(threadCount(), threads);
}

} // namespace
