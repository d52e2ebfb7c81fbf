// The quote server's market as a user watches it: a price walks a few ticks in a second of
// trades instead of running between its limits, a book level never holds more orders than
// lots, an option chain's prices stay ordered by strike as the underlying moves, and prices move
// with the clock whether watched or not.

#include "RawQuoteClient.h"

#include "QuoteWireTickStockDetailPc.pb.h"

#include <QV/Testing/DayWalk.h>
#include <QV/Testing/QuoteServer.h>
#include <QV/Testing/ServerClock.h>
#include <QV/Testing/Universe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using QV::Testing::QuoteServer;
using QV::Testing::ServerClock;
using QV::Testing::Universe;
using PushKind = QuoteServer::PushKind;

std::shared_ptr<ServerClock> tradingClock()
{
    auto clock = std::make_shared<ServerClock>();
    for (auto m : {ServerClock::Market::Mainland, ServerClock::Market::HongKong, ServerClock::Market::US})
        clock->forcePhase(m, ServerClock::Phase::Continuous);
    return clock;
}

double priceOf(const std::string& text)
{
    return text.empty() ? 0.0 : std::stod(text);
}

} // namespace

TEST(QuoteServerMarket, ASecondOfTradesMovesThePriceAFewTicks)
{
    QuoteServer server;
    server.setClock(tradingClock());
    struct Case {
        const char* exchange;
        const char* code;
        double tick;
    };
    for (const Case c : {Case{"HKEX", "00700", 0.2}, Case{"SESH", "600000", 0.01}, Case{"NASDAQ", "AAPL", 0.01}}) {
        SCOPED_TRACE(c.code);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{c.exchange, c.code}}, "4");
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1; }));
        server.setPushRate(PushKind::Snapshot, 400);
        double low = 1e18, high = 0;
        int changes = 0;
        double previous = 0;
        const auto end = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < end) {
            quotewire::PCBasiInfo s;
            if (s.ParseFromString(client.lastContent(4))) {
                const double last = priceOf(s.basilastpx());
                low = std::min(low, last);
                high = std::max(high, last);
                changes += previous != 0 && last != previous;
                previous = last;
            }
            std::this_thread::sleep_for(5ms);
        }
        server.setPushRate(PushKind::Snapshot, 0);
        EXPECT_GT(client.received(4), 200);
        EXPECT_GT(changes, 10) << "the price stood still";
        // Within four ticks of a level that moved at most twice in the second.
        EXPECT_LE(high - low, 10 * c.tick + 1e-9) << low << " .. " << high;
    }
    server.stop();
}

TEST(QuoteServerMarket, BookLevelsHoldWholeLotsAndNoMoreOrdersThanLots)
{
    QuoteServer server;
    server.setClock(tradingClock());
    for (const char* code : {"00700", "00005", "600000", "AAPL"}) {
        SCOPED_TRACE(code);
        const Universe::Instrument* listed = Universe::instance().find(std::string(), code);
        ASSERT_NE(listed, nullptr);
        const int lot = std::max(1, listed->lotSize);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{listed->exchange, code}}, "6");
        server.setPushRate(PushKind::Book, 200);
        int books = 0;
        for (std::int64_t seen = 0; books < 40;) {
            ASSERT_TRUE(server.waitFor([&] { return client.received(6) > seen; }));
            seen = client.received(6);
            quotewire::PCHandicapInfo b;
            ASSERT_TRUE(b.ParseFromString(client.lastContent(6)));
            ++books;
            for (const auto* side : {&b.handicarrbidpricelevels(), &b.handicarrofferpricelevels()})
                for (const auto& level : *side) {
                    const long long qty = std::stoll(level.orderqty());
                    ASSERT_EQ(qty % lot, 0) << qty;
                    ASSERT_GE(level.ordercount(), 1);
                    ASSERT_LE(level.ordercount(), qty / lot) << qty << " shares, lot " << lot;
                }
        }
        server.setPushRate(PushKind::Book, 0);
    }
    server.stop();
}

TEST(QuoteServerMarket, OptionPricesStayOrderedByStrikeAsTheUnderlyingMoves)
{
    QuoteServer server;
    server.setClock(tradingClock());
    const double spot = Universe::instance().find("NASDAQ", Universe::kUsUnderlying)->preClose;
    const int middle = static_cast<int>(spot);
    struct Contract {
        int strike;
        bool call;
        std::unique_ptr<RawQuoteClient> client;
    };
    std::vector<Contract> chain;
    for (int strike = middle - 6; strike <= middle + 6; strike += 2)
        for (bool call : {true, false}) {
            char code[32];
            std::snprintf(code, sizeof code, "%s%06d%c%08d", Universe::kUsUnderlying,
                          Universe::kOptionSeries[0].maturity % 1000000, call ? 'C' : 'P', strike * 1000);
            ASSERT_NE(Universe::instance().find("NYSE", code), nullptr) << code;
            Contract c{strike, call, std::make_unique<RawQuoteClient>(server.port())};
            ASSERT_TRUE(c.client->connected());
            c.client->startReading();
            c.client->subscribe({{"NYSE", code}}, "4");
            chain.push_back(std::move(c));
        }
    RawQuoteClient underlying(server.port());
    underlying.startReading();
    underlying.subscribe({{"NASDAQ", Universe::kUsUnderlying}}, "4");
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // The underlying trades for a while, then every contract is quoted at once.
        server.setPushRate(PushKind::Snapshot, 400);
        std::this_thread::sleep_for(300ms);
        server.setPushRate(PushKind::Snapshot, 0);
        std::vector<std::int64_t> before;
        for (const auto& c : chain) before.push_back(c.client->received(4));
        server.pushSnapshotsNow();
        for (std::size_t k = 0; k < chain.size(); ++k)
            ASSERT_TRUE(server.waitFor([&] { return chain[k].client->received(4) > before[k]; }));
        double lastCall = 1e18, lastPut = 0;
        for (const auto& c : chain) {
            quotewire::PCBasiInfo s;
            ASSERT_TRUE(s.ParseFromString(c.client->lastContent(4)));
            const double price = priceOf(s.basilastpx());
            ASSERT_GT(price, 0.0);
            if (c.call) {
                EXPECT_LE(price, lastCall) << "call " << c.strike;
                lastCall = price;
            } else {
                EXPECT_GE(price, lastPut) << "put " << c.strike;
                lastPut = price;
            }
        }
    }
    server.stop();
}

namespace {

// A wall time of Wednesday 16 December 2026 in a market's own zone, as UTC milliseconds.
std::int64_t marketTime(ServerClock::Market m, int hour, int minute)
{
    const std::int64_t midnightUtc = 1797379200000LL; // 2026-12-16 00:00 UTC
    const std::int64_t offset = m == ServerClock::Market::US ? -5 * 3600000LL : 8 * 3600000LL;
    return midnightUtc + (hour * 60 + minute) * 60000LL - offset;
}

} // namespace

// A market list's bid and ask sizes are the book's first level: a row and the order book
// opened beside it show one size, trade after trade, in every market.
TEST(QuoteServerMarket, SnapshotBidAndAskSizesAreTheBooksFirstLevel)
{
    QuoteServer server;
    auto clock = tradingClock();
    clock->set(clock->nowMs(), false);
    server.setClock(clock);
    for (const char* code : {"600000", "00700", "AAPL"}) {
        SCOPED_TRACE(code);
        const Universe::Instrument* listed = Universe::instance().find(std::string(), code);
        ASSERT_NE(listed, nullptr);
        const std::string key = listed->exchange + ":" + code;
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{listed->exchange, code}}, "4");
        client.subscribe({{listed->exchange, code}}, "6");
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1 && client.received(6) >= 1; }));
        for (int trade = 0; trade < 20; ++trade) {
            // A trade, then the snapshot and the book of that moment answered again.
            server.pushSnapshotsNow();
            const auto snapshots = client.received(4), books = client.received(6);
            server.pushHeldNow();
            ASSERT_TRUE(server.waitFor([&] { return client.received(4) > snapshots && client.received(6) > books; }));
            quotewire::PCBasiInfo s;
            quotewire::PCHandicapInfo b;
            ASSERT_TRUE(s.ParseFromString(client.lastContent(4)));
            ASSERT_TRUE(b.ParseFromString(client.lastContent(6)));
            ASSERT_GE(b.handicarrbidpricelevels_size(), 1);
            ASSERT_GE(b.handicarrofferpricelevels_size(), 1);
            EXPECT_EQ(s.handicbuyqty(), b.handicarrbidpricelevels(0).orderqty()) << "after " << trade << " trades";
            EXPECT_EQ(s.handicsellqty(), b.handicarrofferpricelevels(0).orderqty()) << "after " << trade << " trades";
            EXPECT_EQ(s.handicbuyprice(), b.handicarrbidpricelevels(0).price());
            const QuoteServer::Figures f = server.figures({key}).at(key);
            EXPECT_DOUBLE_EQ(f.bidQty, priceOf(s.handicbuyqty()));
            EXPECT_DOUBLE_EQ(f.askQty, priceOf(s.handicsellqty()));
        }
    }
    server.stop();
}

// The index bar and the market lists read the figures of instruments nobody subscribes: they
// move with the clock all the same, and a snapshot at the same instant shows the same figures.
TEST(QuoteServerMarket, UnwatchedInstrumentsMoveWithTheClockAndAgreeWithTheirSnapshot)
{
    QuoteServer server;
    auto clock = std::make_shared<ServerClock>();
    server.setClock(clock);
    struct Case {
        const char* exchange;
        const char* code;
        ServerClock::Market market;
    };
    for (const Case c : {Case{"HKEX", "HSI", ServerClock::Market::HongKong}, Case{"NYSE", ".DJI", ServerClock::Market::US},
                         Case{"SESH", "600000", ServerClock::Market::Mainland},
                         Case{"NASDAQ", "AAPL", ServerClock::Market::US}}) {
        SCOPED_TRACE(c.code);
        clock->set(marketTime(c.market, 10, 0), false);
        const std::string key = std::string(c.exchange) + ":" + c.code;
        const QuoteServer::Figures first = server.figures({key}).at(key);
        EXPECT_EQ(server.figures({key}).at(key).last, first.last) << "one instant, one price";
        std::vector<double> lasts{first.last};
        double volume = first.volume;
        for (int n = 0; n < 30; ++n) {
            clock->advance(60000);
            const QuoteServer::Figures f = server.figures({key}).at(key);
            EXPECT_GT(f.volume, volume) << "after " << n + 1 << " minutes";
            volume = f.volume;
            EXPECT_GE(f.high, f.last);
            EXPECT_LE(f.low, f.last);
            // Within a few per cent of the previous close, far inside its limits.
            EXPECT_LT(std::fabs(f.last / f.preClose - 1.0), 0.06) << f.last << " of " << f.preClose;
            lasts.push_back(f.last);
        }
        std::sort(lasts.begin(), lasts.end());
        EXPECT_GT(std::unique(lasts.begin(), lasts.end()) - lasts.begin(), 2) << "the price stood still";

        // A client opening it now is answered with the figures the bar shows.
        clock->advance(17000);
        const QuoteServer::Figures now = server.figures({key}).at(key);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{c.exchange, c.code}}, "4");
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1; }));
        quotewire::PCBasiInfo s;
        ASSERT_TRUE(s.ParseFromString(client.lastContent(4)));
        EXPECT_DOUBLE_EQ(priceOf(s.basilastpx()), now.last);
        EXPECT_DOUBLE_EQ(priceOf(s.basihighpx()), now.high);
        EXPECT_DOUBLE_EQ(priceOf(s.basilowpx()), now.low);
        EXPECT_DOUBLE_EQ(priceOf(s.basitotalvolumetrade()), now.volume);
    }
    server.stop();
}

// However fast pushes trade, the day's volume and value are the path's of the moment: a live
// minute holds about a minute's volume of the day, as the web's history minutes do, instead
// of a share more for every trade pushed.
TEST(QuoteServerMarket, PushedTradesKeepTheDaysVolumeOnItsPath)
{
    QuoteServer server;
    auto clock = tradingClock();
    server.setClock(clock);
    for (const char* code : {"600000", "00700", "AAPL"}) {
        SCOPED_TRACE(code);
        const Universe::Instrument* listed = Universe::instance().find(std::string(), code);
        ASSERT_NE(listed, nullptr);
        const auto market = listed->exchange == "HKEX" ? ServerClock::Market::HongKong
                            : listed->exchange == "SESH" ? ServerClock::Market::Mainland
                                                         : ServerClock::Market::US;
        clock->set(marketTime(market, 10, 0) + 30000, false);
        const std::string key = listed->exchange + ":" + code;
        const QuoteServer::Figures path = server.figures({key}).at(key);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{listed->exchange, code}}, "5");
        ASSERT_TRUE(server.waitFor([&] { return client.received(5) >= 1; }));
        server.setPushRate(PushKind::TimeShare, 500);
        ASSERT_TRUE(server.waitFor([&] { return client.received(5) >= 200; }));
        server.setPushRate(PushKind::TimeShare, 0);
        quotewire::PCTimerInfo point;
        ASSERT_TRUE(point.ParseFromString(client.lastContent(5)));
        EXPECT_DOUBLE_EQ(priceOf(point.timertotalvolumetrade()), path.volume) << "after 200 trades";
        EXPECT_NEAR(priceOf(point.timertotalvaluetrade()), path.turnover, 0.5);
        const QuoteServer::Figures after = server.figures({key}).at(key);
        EXPECT_DOUBLE_EQ(after.volume, path.volume);
        EXPECT_DOUBLE_EQ(after.turnover, path.turnover);
    }
    server.stop();
}

// The header and the deal list at one moment show one price: after trades of every kind of
// push, and after the clock ran past deals of the day's path, the newest deal is the snapshot's
// last price; trades walk within a few ticks of the path.
TEST(QuoteServerMarket, TheNewestDealIsTheSnapshotsLastPrice)
{
    QuoteServer server;
    auto clock = tradingClock();
    server.setClock(clock);
    struct Case {
        const char* code;
        ServerClock::Market market;
    };
    for (const Case c : {Case{"600000", ServerClock::Market::Mainland}, Case{"00700", ServerClock::Market::HongKong},
                         Case{"AAPL", ServerClock::Market::US}}) {
        SCOPED_TRACE(c.code);
        const Universe::Instrument* listed = Universe::instance().find(std::string(), c.code);
        ASSERT_NE(listed, nullptr);
        clock->set(marketTime(c.market, 10, 0) + 30000, false);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        for (const char* kind : {"4", "7", "6"}) client.subscribe({{listed->exchange, c.code}}, kind);
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1 && client.received(7) >= 1; }));
        const auto compare = [&](const char* when) {
            SCOPED_TRACE(when);
            const auto snapshots = client.received(4), deals = client.received(7);
            server.pushHeldNow();
            ASSERT_TRUE(server.waitFor([&] { return client.received(4) > snapshots && client.received(7) > deals; }));
            quotewire::PCBasiInfo s;
            quotewire::PCTrustInfoLst d;
            ASSERT_TRUE(s.ParseFromString(client.lastContent(4)));
            ASSERT_TRUE(d.ParseFromString(client.lastContent(7)));
            ASSERT_GT(d.trustlst_size(), 0);
            EXPECT_EQ(s.basilastpx(), d.trustlst(d.trustlst_size() - 1).price());
        };
        compare("on opening");
        for (const PushKind kind : {PushKind::Snapshot, PushKind::Book, PushKind::Deals}) {
            const auto before = server.pushesSent(kind);
            server.setPushRate(kind, 300);
            ASSERT_TRUE(server.waitFor([&] { return server.pushesSent(kind) >= before + 30; }));
            server.setPushRate(kind, 0);
            compare(kind == PushKind::Snapshot ? "after snapshot trades" : kind == PushKind::Book ? "after book trades"
                                                                                               : "after deal pushes");
        }
        // A minute on, the path has traded since the pushes' last trade.
        clock->advance(60000);
        compare("a minute on");
        // A minute of trades stays within two ticks of the day's path.
        const std::int64_t local = marketTime(c.market, 10, 0) + 90000 +
                                   (c.market == ServerClock::Market::US ? -5 : 8) * 3600000LL;
        const QV::Testing::DayWalk walk(c.market, QV::Testing::DayWalk::seedOf(listed->exchange, c.code),
                                        std::llround(listed->preClose * 1000.0), static_cast<int>(local / 86400000), false);
        const double tick = c.market == ServerClock::Market::HongKong ? 0.2 : 0.01;
        double low = 1e18, high = 0;
        for (int second = 0; second < 60; ++second) {
            clock->advance(1000);
            const auto before = server.pushesSent(PushKind::Snapshot);
            server.setPushRate(PushKind::Snapshot, 500);
            ASSERT_TRUE(server.waitFor([&] { return server.pushesSent(PushKind::Snapshot) >= before + 5; }));
            server.setPushRate(PushKind::Snapshot, 0);
            quotewire::PCBasiInfo s;
            ASSERT_TRUE(s.ParseFromString(client.lastContent(4)));
            low = std::min(low, priceOf(s.basilastpx()));
            high = std::max(high, priceOf(s.basilastpx()));
            const double path = static_cast<double>(walk.priceAt(walk.minutesDoneAt((local % 86400000) + (second + 1) * 1000))) / 1000.0;
            EXPECT_LE(std::fabs(priceOf(s.basilastpx()) - path), 2 * tick + 1e-9) << "second " << second;
        }
        EXPECT_LE(high - low, 8 * tick + 1e-9) << low << " .. " << high;
    }
    server.stop();
}

namespace {

ServerClock::Market marketOfExchange(const std::string& exchange)
{
    if (exchange == "HKEX") return ServerClock::Market::HongKong;
    if (exchange == "NASDAQ" || exchange == "NYSE") return ServerClock::Market::US;
    return ServerClock::Market::Mainland;
}

std::int64_t milsOf(const std::string& text)
{
    return std::llround(priceOf(text) * 1000.0);
}

// A few listed stocks of each market: its first ones and its cheapest (where a band bound is
// near, as a step of the grid changes there).
std::vector<const Universe::Instrument*> someStocksOfEachMarket(std::size_t first, std::size_t cheapest)
{
    std::vector<const Universe::Instrument*> out;
    for (auto m : {ServerClock::Market::Mainland, ServerClock::Market::HongKong, ServerClock::Market::US}) {
        std::vector<const Universe::Instrument*> stocks;
        for (const auto& i : Universe::instance().instruments())
            if (i.kind == Universe::Kind::Stock && i.status == 0 && i.preClose > 0 && i.exchange != "SGX"
                && marketOfExchange(i.exchange) == m)
                stocks.push_back(&i);
        for (std::size_t n = 0; n < std::min(first, stocks.size()); ++n) out.push_back(stocks[n]);
        std::sort(stocks.begin() + static_cast<long>(std::min(first, stocks.size())), stocks.end(),
                  [](const auto* a, const auto* b) { return a->preClose < b->preClose; });
        for (std::size_t n = first; n < std::min(first + cheapest, stocks.size()); ++n) out.push_back(stocks[n]);
    }
    return out;
}

} // namespace

// Every side of every book is strictly ordered on its market's grid, trade after trade: asks
// rising, bids falling, the first ask above the first bid, and the snapshot's best prices and
// sizes are the book's first levels.
TEST(QuoteServerMarket, BookLevelsAreStrictlyOrderedOnTheGridInEveryMarket)
{
    QuoteServer server;
    auto clock = tradingClock();
    clock->set(clock->nowMs(), false);
    server.setClock(clock);
    const auto stocks = someStocksOfEachMarket(4, 3);
    ASSERT_GE(stocks.size(), 15u);
    for (const Universe::Instrument* listed : stocks) {
        SCOPED_TRACE(listed->exchange + ":" + listed->code);
        const ServerClock::Market market = marketOfExchange(listed->exchange);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{listed->exchange, listed->code}}, "4");
        client.subscribe({{listed->exchange, listed->code}}, "6");
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1 && client.received(6) >= 1; }));
        for (int trade = 0; trade < 30; ++trade) {
            // A trade, then the snapshot and the book of that moment answered again.
            server.pushSnapshotsNow();
            const auto snapshots = client.received(4), books = client.received(6);
            server.pushHeldNow();
            ASSERT_TRUE(server.waitFor([&] { return client.received(4) > snapshots && client.received(6) > books; }));
            quotewire::PCBasiInfo s;
            quotewire::PCHandicapInfo b;
            ASSERT_TRUE(s.ParseFromString(client.lastContent(4)));
            ASSERT_TRUE(b.ParseFromString(client.lastContent(6)));
            ASSERT_GE(b.handicarrbidpricelevels_size(), 1);
            ASSERT_GE(b.handicarrofferpricelevels_size(), 1);
            const std::int64_t last = milsOf(s.basilastpx());
            std::int64_t previous = last;
            for (const auto& ask : b.handicarrofferpricelevels()) {
                const std::int64_t p = milsOf(ask.price());
                EXPECT_GT(p, previous) << "ask " << ask.price() << " after " << trade << " trades";
                EXPECT_EQ(QV::Testing::DayWalk::onGrid(market, p), p) << "ask " << ask.price();
                previous = p;
            }
            previous = last;
            for (const auto& bid : b.handicarrbidpricelevels()) {
                const std::int64_t p = milsOf(bid.price());
                EXPECT_LT(p, previous) << "bid " << bid.price() << " after " << trade << " trades";
                EXPECT_GT(p, 0);
                EXPECT_EQ(QV::Testing::DayWalk::onGrid(market, p), p) << "bid " << bid.price();
                previous = p;
            }
            EXPECT_GT(milsOf(b.handicarrofferpricelevels(0).price()), milsOf(b.handicarrbidpricelevels(0).price()));
            EXPECT_EQ(s.handicbuyprice(), b.handicarrbidpricelevels(0).price());
            EXPECT_EQ(s.handicsellprice(), b.handicarrofferpricelevels(0).price());
            EXPECT_EQ(s.handicbuyqty(), b.handicarrbidpricelevels(0).orderqty());
            EXPECT_EQ(s.handicsellqty(), b.handicarrofferpricelevels(0).orderqty());
        }
    }
    server.stop();
}

// The lists' bid and ask sizes are each instrument's own: they differ from one instrument to
// the next, and each equals the first level of that instrument's book at the same moment.
TEST(QuoteServerMarket, ListSizesDifferBetweenInstrumentsAndAreEachBooksFirstLevel)
{
    QuoteServer server;
    auto clock = tradingClock();
    clock->set(clock->nowMs(), false);
    server.setClock(clock);
    for (auto m : {ServerClock::Market::Mainland, ServerClock::Market::HongKong, ServerClock::Market::US}) {
        std::vector<const Universe::Instrument*> stocks;
        for (const Universe::Instrument* i : someStocksOfEachMarket(8, 0))
            if (marketOfExchange(i->exchange) == m) stocks.push_back(i);
        ASSERT_GE(stocks.size(), 6u);
        std::set<std::string> keys;
        for (const auto* i : stocks) keys.insert(i->exchange + ":" + i->code);
        const auto figures = server.figures(keys);
        std::set<std::pair<double, double>> sizes;
        for (const auto* i : stocks) {
            const std::string key = i->exchange + ":" + i->code;
            SCOPED_TRACE(key);
            ASSERT_EQ(figures.count(key), 1u);
            const QuoteServer::Figures& f = figures.at(key);
            sizes.emplace(f.bidQty, f.askQty);
            RawQuoteClient client(server.port());
            ASSERT_TRUE(client.connected());
            client.startReading();
            client.subscribe({{i->exchange, i->code}}, "6");
            ASSERT_TRUE(server.waitFor([&] { return client.received(6) >= 1; }));
            quotewire::PCHandicapInfo b;
            ASSERT_TRUE(b.ParseFromString(client.lastContent(6)));
            ASSERT_GE(b.handicarrbidpricelevels_size(), 1);
            ASSERT_GE(b.handicarrofferpricelevels_size(), 1);
            EXPECT_DOUBLE_EQ(f.bidQty, priceOf(b.handicarrbidpricelevels(0).orderqty()));
            EXPECT_DOUBLE_EQ(f.askQty, priceOf(b.handicarrofferpricelevels(0).orderqty()));
            EXPECT_DOUBLE_EQ(f.bid, priceOf(b.handicarrbidpricelevels(0).price()));
            EXPECT_DOUBLE_EQ(f.ask, priceOf(b.handicarrofferpricelevels(0).price()));
        }
        EXPECT_GE(sizes.size(), stocks.size() / 2) << "sizes nearly the same across instruments";
    }
    server.stop();
}

// Every kind pushing at once, as the run script's market does: each snapshot pushed carries the
// first level of the book pushed before it (the terminal lays one over the other), and its last
// price is the newest deal pushed before it, so the header, the book and the deal list agree.
TEST(QuoteServerMarket, EveryPushedSnapshotAgreesWithTheBookAndTheDealsPushedBeforeIt)
{
    QuoteServer server;
    auto clock = tradingClock();
    // The path stands still, so every move is a pushed trade.
    clock->set(clock->nowMs(), false);
    server.setClock(clock);
    for (const char* code : {"00001", "00700", "600000"}) {
        SCOPED_TRACE(code);
        const Universe::Instrument* listed = Universe::instance().find(std::string(), code);
        ASSERT_NE(listed, nullptr);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading({4, 6, 7});
        for (const char* kind : {"4", "6", "7", "5", "8"}) client.subscribe({{listed->exchange, code}}, kind);
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1 && client.received(6) >= 1 && client.received(7) >= 1; }));
        const struct {
            PushKind kind;
            int rate;
        } rates[] = {{PushKind::Deals, 100}, {PushKind::Book, 100}, {PushKind::Snapshot, 200},
                     {PushKind::KLine, 20}, {PushKind::TimeShare, 20}};
        // Deal pushes start first and stop last: while they do not run, the other kinds trade on
        // their own, and such a trade reaches no deal list.
        const auto before = server.pushesSent(PushKind::Snapshot);
        for (const auto& r : rates) server.setPushRate(r.kind, r.rate);
        ASSERT_TRUE(server.waitFor([&] { return server.pushesSent(PushKind::Snapshot) >= before + 100; }));
        for (auto r = std::rbegin(rates); r != std::rend(rates); ++r) server.setPushRate(r->kind, 0);
        const auto sent = server.pushesSent(PushKind::Snapshot) - before;
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= sent + 1; }));

        quotewire::PCHandicapInfo book;
        std::string deal;
        int snapshots = 0, bookFaults = 0, dealFaults = 0;
        std::string firstFault;
        std::set<std::string> prices;
        for (const auto& [type, content] : client.kept()) {
            if (type == 6) {
                ASSERT_TRUE(book.ParseFromString(content));
            } else if (type == 7) {
                quotewire::PCTrustInfoLst d;
                ASSERT_TRUE(d.ParseFromString(content));
                if (d.trustlst_size() > 0) deal = d.trustlst(d.trustlst_size() - 1).price();
            } else {
                quotewire::PCBasiInfo s;
                ASSERT_TRUE(s.ParseFromString(content));
                // The subscription answers come before any push: pushes carry a sequence number.
                if (s.basinumtrades() == "0") continue;
                ++snapshots;
                prices.insert(s.basilastpx());
                ASSERT_GE(book.handicarrbidpricelevels_size(), 1);
                ASSERT_GE(book.handicarrofferpricelevels_size(), 1);
                const bool sameBook = s.handicbuyprice() == book.handicarrbidpricelevels(0).price() &&
                                      s.handicbuyqty() == book.handicarrbidpricelevels(0).orderqty() &&
                                      s.handicsellprice() == book.handicarrofferpricelevels(0).price() &&
                                      s.handicsellqty() == book.handicarrofferpricelevels(0).orderqty();
                bookFaults += !sameBook;
                dealFaults += s.basilastpx() != deal;
                if ((!sameBook || s.basilastpx() != deal) && firstFault.empty())
                    firstFault = "snapshot " + s.basilastpx() + " " + s.handicbuyprice() + "/" + s.handicbuyqty() + " " +
                                 s.handicsellprice() + "/" + s.handicsellqty() + ", book " +
                                 book.handicarrbidpricelevels(0).price() + "/" + book.handicarrbidpricelevels(0).orderqty() +
                                 " " + book.handicarrofferpricelevels(0).price() + "/" +
                                 book.handicarrofferpricelevels(0).orderqty() + ", deal " + deal;
            }
        }
        EXPECT_GE(snapshots, 100);
        EXPECT_EQ(bookFaults, 0) << "of " << snapshots << "; first: " << firstFault;
        EXPECT_EQ(dealFaults, 0) << "of " << snapshots << "; first: " << firstFault;
        EXPECT_GE(prices.size(), 2u) << "the price stood still";
    }
    server.stop();
}

// A stock's page under the run script's rates, the clock walking the path on: each trade reaches
// every view of the stock together, so once its frames are in (the minute bar comes last) the
// header, the newest deal, the time-share's last point and the bar's close read one price and
// the book's best levels stand either side of it. Views pushed each on its own pace would read
// the prices of different moments.
TEST(QuoteServerMarket, EveryViewOfAStockReadsThePriceOfOneTradeAfterEachPush)
{
    QuoteServer server;
    server.setClock(tradingClock());
    for (const char* code : {"00700", "600000"}) {
        SCOPED_TRACE(code);
        const Universe::Instrument* listed = Universe::instance().find(std::string(), code);
        ASSERT_NE(listed, nullptr);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading({4, 5, 6, 7, 8});
        for (const char* kind : {"4", "5", "6", "7", "8"}) client.subscribe({{listed->exchange, code}}, kind);
        ASSERT_TRUE(server.waitFor([&] {
            for (int type : {4, 5, 6, 7, 8})
                if (client.received(type) < 1) return false;
            return true;
        }));
        const auto answers = client.kept().size();
        const auto before = server.pushesSent(PushKind::KLine);
        const struct {
            PushKind kind;
            int rate;
        } rates[] = {{PushKind::Snapshot, 200}, {PushKind::Book, 100}, {PushKind::Deals, 100},
                     {PushKind::KLine, 20}, {PushKind::TimeShare, 20}};
        for (const auto& r : rates) server.setPushRate(r.kind, r.rate);
        ASSERT_TRUE(server.waitFor([&] { return client.received(8) >= 41; }));
        for (const auto& r : rates) server.setPushRate(r.kind, 0);
        const auto sent = server.pushesSent(PushKind::KLine) - before;
        ASSERT_TRUE(server.waitFor([&] { return client.received(8) >= sent + 1; }));

        std::string header, deal, point, bidPrice, askPrice;
        int looks = 0, faults = 0;
        std::string firstFault;
        std::set<std::string> prices;
        const auto kept = client.kept();
        for (std::size_t n = answers; n < kept.size(); ++n) {
            const auto& [type, content] = kept[n];
            if (type == 4) {
                quotewire::PCBasiInfo m;
                ASSERT_TRUE(m.ParseFromString(content));
                header = m.basilastpx();
            } else if (type == 5) {
                quotewire::PCTimerInfo m;
                ASSERT_TRUE(m.ParseFromString(content));
                point = m.timerlastpx();
            } else if (type == 6) {
                quotewire::PCHandicapInfo m;
                ASSERT_TRUE(m.ParseFromString(content));
                ASSERT_GE(m.handicarrbidpricelevels_size(), 1);
                ASSERT_GE(m.handicarrofferpricelevels_size(), 1);
                bidPrice = m.handicarrbidpricelevels(0).price();
                askPrice = m.handicarrofferpricelevels(0).price();
            } else if (type == 7) {
                quotewire::PCTrustInfoLst m;
                ASSERT_TRUE(m.ParseFromString(content));
                if (m.trustlst_size() > 0) deal = m.trustlst(m.trustlst_size() - 1).price();
            } else {
                quotewire::PCKlineInfo m;
                ASSERT_TRUE(m.ParseFromString(content));
                ++looks;
                const std::string close = m.klineclosepx();
                prices.insert(close);
                const bool agree = header == close && deal == close && point == close &&
                                   priceOf(bidPrice) < priceOf(close) && priceOf(close) < priceOf(askPrice);
                faults += !agree;
                if (!agree && firstFault.empty())
                    firstFault = "bar " + close + ", header " + header + ", deal " + deal + ", time-share " + point +
                                 ", book " + bidPrice + "/" + askPrice;
            }
        }
        EXPECT_GE(looks, 40);
        EXPECT_EQ(faults, 0) << "of " << looks << "; first: " << firstFault;
        EXPECT_GE(prices.size(), 2u) << "the price stood still";
    }
    server.stop();
}

// The web's figures and the order server's books read the market at the clock's moment without
// moving it: a stock's tape stays where its client's views were last pushed, so a price read
// elsewhere never runs ahead of the header (nor does its time stamp).
TEST(QuoteServerMarket, ReadingFiguresAndBooksMovesNoTape)
{
    QuoteServer server;
    auto clock = tradingClock();
    const std::int64_t start = 1797386400000; // Wednesday 16 December 2026, 10:00 in Hong Kong
    clock->set(start, false);
    server.setClock(clock);
    RawQuoteClient client(server.port());
    ASSERT_TRUE(client.connected());
    client.startReading({4});
    client.subscribe({{"HKEX", "00700"}}, "4");
    ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1; }));
    // The readers look twenty minutes on; then the clock is back where the header stands.
    clock->set(start + 20 * 60 * 1000, false);
    ASSERT_EQ(server.figures({"HKEX:00700"}).size(), 1u);
    ASSERT_EQ(server.depths({"HKEX:00700"}).size(), 1u);
    clock->set(start, false);
    server.setPushRate(PushKind::Snapshot, 50);
    ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 3; }));
    server.setPushRate(PushKind::Snapshot, 0);
    quotewire::PCBasiInfo pushed;
    ASSERT_TRUE(pushed.ParseFromString(client.lastContent(4)));
    EXPECT_EQ(pushed.basidatatimestamp(), "20261216100000") << "a reader moved the tape on";
    server.stop();
}

// A client holding a long list besides a stock's page: the page's header still gets every
// other snapshot push, so after each deal its price follows within two snapshot pushes rather
// than after a round of the whole list.
TEST(QuoteServerMarket, AHeaderKeepsUpWithItsDealsBesideALongList)
{
    QuoteServer server;
    auto clock = tradingClock();
    clock->set(clock->nowMs(), false);
    server.setClock(clock);
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& i : server.instruments())
        if (i.exchange == "HKEX" && rows.size() < 200) rows.emplace_back(i.exchange, i.code);
    ASSERT_EQ(rows.size(), 200u);
    RawQuoteClient client(server.port());
    ASSERT_TRUE(client.connected());
    client.startReading({4, 7});
    client.subscribe(rows, "4", "2");
    for (const char* kind : {"4", "7"}) client.subscribe({{"HKEX", "00700"}}, kind);
    ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1 && client.received(7) >= 1; }));
    const auto before = server.pushesSent(PushKind::Snapshot);
    server.setPushRate(PushKind::Snapshot, 200);
    server.setPushRate(PushKind::Deals, 100);
    ASSERT_TRUE(server.waitFor([&] { return server.pushesSent(PushKind::Snapshot) >= before + 200; }));
    server.setPushRate(PushKind::Snapshot, 0);
    server.setPushRate(PushKind::Deals, 0);
    const auto sent = server.pushesSent(PushKind::Snapshot) - before;
    ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= sent + 1; }));

    int deals = 0, worst = 0, since = -1;
    for (const auto& [type, content] : client.kept()) {
        if (type == 7) {
            ++deals;
            if (since < 0) since = 0;
            continue;
        }
        quotewire::PCBasiInfo s;
        ASSERT_TRUE(s.ParseFromString(content));
        if (s.basinumtrades() == "0" || since < 0) continue;
        ++since;
        if (s.marketinfo().code() == "00700") {
            worst = std::max(worst, since);
            since = -1;
        }
    }
    EXPECT_GE(deals, 50);
    EXPECT_LE(worst, 2) << "snapshot pushes between a deal and the header's next price";
}

// A minute of pushes of every kind while the clock walks the path on: each pushed minute bar
// holds its open and close, and every trade the deal pushes carried in its minute before it.
TEST(QuoteServerMarket, APushedMinuteBarHoldsItsCloseAndEveryTradeOfItsMinute)
{
    QuoteServer server;
    auto clock = tradingClock();
    const std::int64_t start = 1797386400000; // Wednesday 16 December 2026, 10:00 in Hong Kong and Shanghai
    clock->set(start, false);
    server.setClock(clock);
    const std::vector<std::pair<std::string, std::string>> watched = {{"HKEX", "00700"}, {"SESH", "600000"}};
    RawQuoteClient client(server.port());
    ASSERT_TRUE(client.connected());
    client.startReading({7, 8});
    for (const char* kind : {"4", "5", "6", "7", "8"}) client.subscribe(watched, kind);
    ASSERT_TRUE(server.waitFor([&] { return client.received(7) >= 2 && client.received(8) >= 2; }));
    const struct {
        PushKind kind;
        int rate;
    } rates[] = {{PushKind::Snapshot, 200}, {PushKind::Book, 100}, {PushKind::Deals, 20},
                 {PushKind::KLine, 100}, {PushKind::TimeShare, 50}};
    for (const auto& r : rates) server.setPushRate(r.kind, r.rate);
    // Seconds over a minute and a little more, a trade and a few bars at each.
    for (int step = 1; step <= 70; ++step) {
        clock->set(start + step * 1000, false);
        const auto deals = server.pushesSent(PushKind::Deals), bars = server.pushesSent(PushKind::KLine);
        ASSERT_TRUE(server.waitFor([&] {
            return server.pushesSent(PushKind::Deals) >= deals + 2 && server.pushesSent(PushKind::KLine) >= bars + 4;
        }));
    }
    for (const auto& r : rates) server.setPushRate(r.kind, 0);

    struct Seen {
        bool answered[9] = {};
        std::map<std::string, std::vector<double>> trades; // by the closing minute of their bar
        int bars = 0;
    };
    std::map<std::string, Seen> seen;
    int faults = 0;
    std::string first;
    for (const auto& [type, content] : client.kept()) {
        if (type == 7) {
            quotewire::PCTrustInfoLst list;
            ASSERT_TRUE(list.ParseFromString(content));
            Seen& s = seen[list.marketinfo().code()];
            // The subscription's answer lists the deals before the pushes began.
            if (!s.answered[7]) {
                s.answered[7] = true;
                continue;
            }
            for (const auto& d : list.trustlst()) {
                const int hh = std::stoi(d.time().substr(0, 2)), mm = std::stoi(d.time().substr(2, 2));
                const int closing = hh * 60 + mm + 1;
                char label[8];
                std::snprintf(label, sizeof label, "%02d%02d00", closing / 60, closing % 60);
                s.trades[label].push_back(priceOf(d.price()));
            }
        } else {
            quotewire::PCKlineInfo bar;
            ASSERT_TRUE(bar.ParseFromString(content));
            Seen& s = seen[bar.marketinfo().code()];
            if (!s.answered[8]) {
                s.answered[8] = true;
                continue;
            }
            ++s.bars;
            const double open = priceOf(bar.klineopenpx()), high = priceOf(bar.klinehighpx()),
                         low = priceOf(bar.klinelowpx()), close = priceOf(bar.klineclosepx());
            bool holds = low <= std::min(open, close) && high >= std::max(open, close);
            std::string outside;
            for (double p : s.trades[bar.klinetime()])
                if (p < low || p > high) {
                    holds = false;
                    outside = " trade " + std::to_string(p);
                }
            if (!holds) {
                ++faults;
                if (first.empty())
                    first = bar.marketinfo().code() + " " + bar.klinetime() + " o/h/l/c " + bar.klineopenpx() + "/" +
                            bar.klinehighpx() + "/" + bar.klinelowpx() + "/" + bar.klineclosepx() + outside;
            }
        }
    }
    for (const auto& w : watched) {
        SCOPED_TRACE(w.second);
        const Seen& s = seen[w.second];
        EXPECT_GE(s.bars, 100);
        EXPECT_GE(s.trades.size(), 2u) << "the pushes did not cross a minute";
    }
    EXPECT_EQ(faults, 0) << "first: " << first;
    server.stop();
}

// Limit prices are the exchange's: the mainland's stocks at 10 % of the previous close on the
// cent, its growth boards at 20 %, and none (0) for Hong Kong and US stocks, indices, warrants
// and options, where no limit exists.
TEST(QuoteServerMarket, LimitPricesAreSentOnlyWhereTheExchangeSetsThem)
{
    QuoteServer server;
    auto clock = tradingClock();
    clock->set(clock->nowMs(), false);
    server.setClock(clock);
    struct Case {
        const char* exchange;
        const char* code;
        double preClose, up, down;
    };
    for (const Case c : {Case{"SESH", "600000", 5.00, 5.50, 4.50}, Case{"SESZ", "000001", 3.17, 3.49, 2.85},
                         Case{"SESZ", "300001", 21.25, 25.50, 17.00}, Case{"SESH", "688001", 11.30, 13.56, 9.04},
                         Case{"SESH", "000001", 3038.6, 0, 0}, Case{"HKEX", "00700", 368.2, 0, 0},
                         Case{"NASDAQ", "AAPL", 165.0, 0, 0}, Case{"HKEX", "10001", 0, 0, 0},
                         Case{"NYSE", "AAPL270115C00100000", 0, 0, 0}}) {
        SCOPED_TRACE(std::string(c.exchange) + ":" + c.code);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{c.exchange, c.code}}, "4");
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1; }));
        quotewire::PCBasiInfo s;
        ASSERT_TRUE(s.ParseFromString(client.lastContent(4)));
        if (c.preClose > 0) EXPECT_DOUBLE_EQ(priceOf(s.basipreclosepx()), c.preClose);
        EXPECT_DOUBLE_EQ(priceOf(s.basilimitupprice()), c.up);
        EXPECT_DOUBLE_EQ(priceOf(s.basilimitdownprice()), c.down);
    }
    server.stop();
}

// A day's volume is whole board lots at every moment, in the middle of a minute as at its end:
// a mainland volume shown in lots never has a fraction of a lot.
TEST(QuoteServerMarket, DayVolumesAreWholeLotsAtEveryMoment)
{
    QuoteServer server;
    auto clock = std::make_shared<ServerClock>();
    server.setClock(clock);
    for (const char* key : {"SESH:600000", "SESZ:000002", "SESH:688001"}) {
        SCOPED_TRACE(key);
        for (int second : {0, 7, 19, 31, 44, 58, 83, 127}) {
            clock->set(marketTime(ServerClock::Market::Mainland, 10, 0) + second * 1000, false);
            const double volume = server.figures({key}).at(key).volume;
            ASSERT_GT(volume, 0.0);
            EXPECT_EQ(std::fmod(volume, 100.0), 0.0) << volume << " at second " << second;
        }
    }
    server.stop();
}

// Stocks differ as a market's do: each has its own capital and ratios, its turnover rate is its
// own volume over its own float, and its volume splits into active buys and sells that add up.
TEST(QuoteServerMarket, StocksCarryTheirOwnCapitalAndSplitTheirVolume)
{
    QuoteServer server;
    auto clock = std::make_shared<ServerClock>();
    clock->set(marketTime(ServerClock::Market::Mainland, 10, 30), false);
    server.setClock(clock);
    std::set<std::string> pe, pb, floats;
    for (const char* key : {"SESH:600000", "SESH:600003", "SESZ:000002", "SESZ:300001", "HKEX:00001", "HKEX:00700",
                            "NASDAQ:AAPL", "NYSE:IBM"}) {
        SCOPED_TRACE(key);
        const std::string k(key);
        const std::string exchange = k.substr(0, k.find(':')), code = k.substr(k.find(':') + 1);
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{exchange, code}}, "4");
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1; }));
        quotewire::PCBasiInfo s;
        ASSERT_TRUE(s.ParseFromString(client.lastContent(4)));
        const double last = priceOf(s.basilastpx()), volume = priceOf(s.basitotalvolumetrade());
        ASSERT_GT(last, 0.0);
        ASSERT_GT(volume, 0.0);
        const double floatShares = priceOf(s.basimasset()) / last;
        EXPECT_GT(floatShares, 0.0);
        EXPECT_LE(floatShares, priceOf(s.basitasset()) / last * 1.0001);
        EXPECT_NEAR(priceOf(s.basiturnoverrate()), 100.0 * volume / floatShares, 0.0002);
        pe.insert(s.basipe());
        pb.insert(s.basitotalnetasset());
        floats.insert(s.basimasset());
        const double bought = priceOf(s.basicbuyvol()), sold = priceOf(s.basicselvol());
        EXPECT_GT(bought, 0.0);
        EXPECT_GT(sold, 0.0);
        EXPECT_DOUBLE_EQ(bought + sold, volume);
    }
    EXPECT_GE(pe.size(), 6u) << "every stock the same P/E";
    EXPECT_GE(floats.size(), 6u) << "every stock the same float";
    server.stop();
}

// A warrant past its last trading day does not trade: no volume, no deals, no open, high or
// low, its previous close as its price, pushes or not; one on its last trading day still trades. A last trading day is
// a weekday.
TEST(QuoteServerMarket, ExpiredWarrantsDoNotTrade)
{
    for (const Universe::Instrument* w : Universe::instance().derivativesOf(Universe::kHkUnderlying)) {
        const int d = w->lastTradingDay;
        std::tm t{};
        t.tm_year = d / 10000 - 1900;
        t.tm_mon = d / 100 % 100 - 1;
        t.tm_mday = d % 100;
        timegm(&t);
        ASSERT_NE(t.tm_wday, 0) << w->code << " " << d;
        ASSERT_NE(t.tm_wday, 6) << w->code << " " << d;
    }
    QuoteServer server;
    auto clock = std::make_shared<ServerClock>();
    // Tuesday 29 December 2026, 10:00 in Hong Kong.
    clock->set(marketTime(ServerClock::Market::HongKong, 10, 0) + 13 * 86400000LL, false);
    clock->forcePhase(ServerClock::Market::HongKong, ServerClock::Phase::Continuous);
    server.setClock(clock);
    struct Case {
        const char* code;
        bool trades;
    };
    for (const Case c : {Case{"10001", false}, Case{"10002", false}, Case{"10003", true}}) {
        SCOPED_TRACE(c.code);
        const Universe::Instrument* w = Universe::instance().find("HKEX", c.code);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->lastTradingDay < 20261229, !c.trades) << w->lastTradingDay;
        RawQuoteClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.startReading();
        client.subscribe({{"HKEX", c.code}}, "4");
        client.subscribe({{"HKEX", c.code}}, "7");
        client.subscribe({{"HKEX", c.code}}, "6");
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) >= 1 && client.received(7) >= 1 && client.received(6) >= 1; }));
        for (int n = 0; n < 5; ++n) {
            clock->advance(60000);
            server.pushSnapshotsNow();
        }
        const auto seen = client.received(4);
        server.pushHeldNow();
        ASSERT_TRUE(server.waitFor([&] { return client.received(4) > seen; }));
        quotewire::PCBasiInfo s;
        ASSERT_TRUE(s.ParseFromString(client.lastContent(4)));
        const std::string key = std::string("HKEX:") + c.code;
        const QuoteServer::Figures f = server.figures({key}).at(key);
        quotewire::PCHandicapInfo book;
        ASSERT_TRUE(book.ParseFromString(client.lastContent(6)));
        if (c.trades) {
            EXPECT_GT(f.volume, 0.0);
            EXPECT_NE(s.basitimestatus(), "4");
            EXPECT_GT(book.handicarrbidpricelevels_size(), 0);
            EXPECT_GT(book.handicarrofferpricelevels_size(), 0);
            EXPECT_GT(priceOf(s.handicsellprice()), 0.0);
        } else {
            // It takes no orders: no book, no best bid or offer.
            EXPECT_EQ(book.handicarrbidpricelevels_size(), 0);
            EXPECT_EQ(book.handicarrofferpricelevels_size(), 0);
            EXPECT_TRUE(s.handicbuyprice().empty() && s.handicsellprice().empty()) << s.handicbuyprice();
            EXPECT_EQ(f.volume, 0.0);
            EXPECT_DOUBLE_EQ(f.last, w->preClose);
            EXPECT_EQ(priceOf(s.basitotalvolumetrade()), 0.0);
            EXPECT_DOUBLE_EQ(priceOf(s.basilastpx()), w->preClose);
            // No trade today: no open, high or low, rather than the previous close thrice.
            EXPECT_EQ(priceOf(s.basiopenpx()), 0.0);
            EXPECT_EQ(priceOf(s.basihighpx()), 0.0);
            EXPECT_EQ(priceOf(s.basilowpx()), 0.0);
            EXPECT_EQ(f.open + f.high + f.low, 0.0);
            EXPECT_EQ(s.basitimestatus(), "4");
            quotewire::PCTrustInfoLst deals;
            ASSERT_TRUE(deals.ParseFromString(client.lastContent(7)));
            EXPECT_EQ(deals.trustlst_size(), 0);
        }
    }
    server.stop();
}
