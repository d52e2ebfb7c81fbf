// The quote server of the in-process backend as the terminal's market data centre sees it:
// timed pushes of every kind the centre holds, trading phases and statuses by the server
// clock, book depth per market, a client that falls behind, and stopping with all of it
// running. Everything is read through the centre's signals and stores.

#include <QV/Testing/Backend.h>
#include <QV/Testing/ServerClock.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikCommon/SendTransactionData.h>
#include <SarvikCore/WebBasisSettings.h>

#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/Log.h>

#include <QString>

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using QV::Testing::QuoteServer;
using QV::Testing::ServerClock;
using PushKind = QuoteServer::PushKind;
using Key = Market::Quote::InstrumentKey;

Key qpKey(int exchange, const char* code)
{
    Key k;
    k.exchange = exchange;
    k.setCode(code, std::strlen(code));
    return k;
}

std::string qpCode(const Key& k)
{
    return std::to_string(k.exchange) + ":" + std::string(k.code);
}

// Epoch milliseconds of a market's local wall time ("yyyy-mm-dd hh:mm:ss"), December (US
// standard time).
std::int64_t qpLocal(ServerClock::Market market, const char* text)
{
    std::tm t{};
    std::sscanf(text, "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    const std::int64_t local = static_cast<std::int64_t>(timegm(&t)) * 1000;
    return market == ServerClock::Market::US ? local + 5 * 3600000LL : local - 8 * 3600000LL;
}

// The centre logged in to the backend's quote server with the backend's instrument files.
class BackendQuotePush : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "qv-quotepush-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        savedLanguage = LTranslater::lg;
        LTranslater::lg = LTranslater::Chinese;
        SettingSingleton::getInstance()->Initialize();
        QV::Base::Common::Log::uninit();

        QV::Testing::Backend::Options options;
        options.rates.snapshots = 0;
        backend = std::make_unique<QV::Testing::Backend>(options);
        ASSERT_TRUE(backend->start());
        // Every market trades whatever the hour, unless a test says otherwise.
        for (auto m : {ServerClock::Market::Mainland, ServerClock::Market::HongKong, ServerClock::Market::US})
            clock->forcePhase(m, ServerClock::Phase::Continuous);
        quotes().setClock(clock);

        WebBasisSettings::setExtraCaFile(backend->caFile());
        const std::string ini = dir + "/config.ini";
        std::ofstream(ini) << backend->configIni();
        SystemSingleton::getInstance()->loadConfig(QString::fromStdString(ini));

        manager.setSessionInfo({"imei-1", "test-key", "42", "1.2.3"});
        NetApi::NetClient::LinkTimings timings;
        timings.heartbeat = 100ms;
        timings.silentHeartbeats = 50;
        timings.maxBacklogFrames = backlogFrames;
        manager.setLinkTimings(timings);
        connections.emplace_back(manager.sigStationState.connect([this](int s) {
            std::lock_guard<std::mutex> lock(mutex);
            states.push_back(s);
        }));
        centre = StockDataCenter::getInstance();
        centre->setCurrentModel(2);
        centre->login(quotes().address(), "user");
        ASSERT_TRUE(quotes().waitFor([&] { return sawState(0); }, 30s));
        centre->downFile(false);
        ASSERT_TRUE(centre->getStock(hk) != nullptr) << "the instrument files did not load";
    }

    void TearDown() override
    {
        connections.clear();
        if (centre) {
            centre->logOut();
            manager.waitRetired();
            StockDataCenter::delInstance();
        }
        backend.reset();
        LTranslater::lg = savedLanguage;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    QuoteServer& quotes() { return backend->quotes(); }

    bool sawState(int s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(states.begin(), states.end(), s) != states.end();
    }

    // Waits until f's count stops changing for a while (pushes in flight have arrived).
    template <class F>
    void settle(F count)
    {
        auto last = count();
        auto since = std::chrono::steady_clock::now();
        const auto limit = since + 20s;
        while (std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(20ms);
            const auto now = count();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > 400ms) {
                return;
            }
        }
    }

    std::size_t backlogFrames = 20000;
    std::string dir;
    LTranslater::Language savedLanguage = LTranslater::Chinese;
    std::shared_ptr<ServerClock> clock = std::make_shared<ServerClock>();
    std::unique_ptr<QV::Testing::Backend> backend;
    CommunicationManager& manager = CommunicationManager::getInstance();
    StockDataCenter* centre = nullptr;
    std::mutex mutex;
    std::vector<int> states;
    std::vector<boost::signals2::scoped_connection> connections;

    const Key hk = qpKey(Market::Quote::HKEX, "00001");
    const Key sh = qpKey(Market::Quote::SSE, "600000");
    const Key us = qpKey(Market::Quote::NASDAQ, "AAPL");
    // The rows of the market list, the index members and the watch list (the positions carry hk).
    const Key us3 = qpKey(Market::Quote::NASDAQ, "NVDA");
    const Key hk2 = qpKey(Market::Quote::HKEX, "00700");
    const Key us2 = qpKey(Market::Quote::NASDAQ, "MSFT");
};

// What the centre raised per push kind, with what each push carried.
struct QpSeen {
    std::mutex m;
    std::map<PushKind, int> counts;
    std::vector<TickInner> snapshots;                    // 00001.HK's (numbered by the server)
    std::vector<double> bookBids;                        // best bid of each book push
    std::vector<Market::QuoteDef::TimeLine> points;      // newest point after each push
    std::map<std::string, std::vector<int>> dealMarks;   // per instrument
    std::map<PushKind, std::vector<Market::QuoteDef::NewSmallBasic>> rows;

    void add(PushKind k)
    {
        std::lock_guard<std::mutex> lock(m);
        ++counts[k];
    }
    int count(PushKind k)
    {
        std::lock_guard<std::mutex> lock(m);
        return counts[k];
    }
    int total()
    {
        std::lock_guard<std::mutex> lock(m);
        int n = 0;
        for (const auto& c : counts) n += c.second;
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m);
        counts.clear();
        snapshots.clear();
        bookBids.clear();
        points.clear();
        dealMarks.clear();
        rows.clear();
    }
};

class BackendQuotePushRates : public BackendQuotePush {
protected:
    // Every kind held: one subscription per single kind (deals: a Hong Kong stock's ticks and
    // a mainland stock's minute deals), and each list.
    void holdEverything()
    {
        auto list = [this](PushKind k) {
            return [this, k](std::vector<Market::QuoteDef::NewSmallBasic>& r) {
                std::lock_guard<std::mutex> lock(seen.m);
                ++seen.counts[k];
                auto& out = seen.rows[k];
                out.insert(out.end(), r.begin(), r.end());
            };
        };
        connections.emplace_back(centre->sigSnapshot.connect([this](const ExtQuote& q) {
            std::lock_guard<std::mutex> lock(seen.m);
            ++seen.counts[PushKind::Snapshot];
            if (q.tick.key == hk) seen.snapshots.push_back(q.tick);
        }));
        connections.emplace_back(centre->sigQuote10.connect([this](const ExtQuote& q) {
            std::lock_guard<std::mutex> lock(seen.m);
            ++seen.counts[PushKind::Book];
            seen.bookBids.push_back(q.tick.bidLevels[0].price);
        }));
        connections.emplace_back(centre->sigTimeLineChanged.connect([this](const Key& k) {
            std::vector<Market::QuoteDef::TimeLine> points;
            double preClose = 0;
            centre->getTodayTimerLine(k, points, preClose);
            std::lock_guard<std::mutex> lock(seen.m);
            ++seen.counts[PushKind::TimeShare];
            if (!points.empty()) seen.points.push_back(points.back());
        }));
        auto deal = [this](const Key& k, int mark) {
            std::lock_guard<std::mutex> lock(seen.m);
            ++seen.counts[PushKind::Deals];
            seen.dealMarks[qpCode(k)].push_back(mark);
        };
        connections.emplace_back(centre->sigTransactionCount.connect(deal));
        connections.emplace_back(centre->sigTimerTransactionCount.connect(deal));
        connections.emplace_back(centre->sigKLineChanged.connect([this](const Key&, int) { seen.add(PushKind::KLine); }));
        connections.emplace_back(centre->sigPositionSmallList.connect(list(PushKind::PositionList)));
        connections.emplace_back(centre->sigBlockList.connect([this](std::vector<ExtQuote>& r) {
            std::lock_guard<std::mutex> lock(seen.m);
            ++seen.counts[PushKind::SortedList];
            for (const auto& q : r) {
                Market::QuoteDef::NewSmallBasic row;
                row.date = q.tick.date;
                row.time = q.tick.time;
                row.last = q.tick.last;
                row.key = q.tick.key;
                seen.rows[PushKind::SortedList].push_back(row);
            }
        }));
        connections.emplace_back(centre->sigIndexMentList.connect(list(PushKind::ComponentList)));
        connections.emplace_back(centre->sigOptionSmallList.connect(list(PushKind::WatchList)));

        centre->subSnapshot(hk);
        centre->subQuote10(hk);
        centre->subTimerLine(hk);
        ASSERT_TRUE(centre->subTransaction(hk));
        ASSERT_TRUE(centre->subTimerTransaction(sh));
        centre->subKLine(hk, false);
        centre->getPositionList({hk});
        centre->subStocksnap({us});
        centre->subMentStockList({us3});
        centre->getOptionStockList({hk2, us2});
        // Every answer in before counting.
        ASSERT_TRUE(quotes().waitFor([&] {
            for (PushKind k : {PushKind::Snapshot, PushKind::Book, PushKind::TimeShare, PushKind::Deals, PushKind::KLine,
                               PushKind::PositionList, PushKind::SortedList, PushKind::ComponentList, PushKind::WatchList})
                if (seen.count(k) == 0) return false;
            return true;
        }, 30s));
        settle([&] { return seen.total(); });
        seen.clear();
    }

    // Runs the kinds at a rate for a while (two seconds unless told); the counts are what the
    // centre got. The pushes ran at most from the first setter's call to the second's return,
    // at least from the first's return to the second's call.
    struct Window {
        double inner = 0;
        double outer = 0;
    };
    Window run(const std::vector<PushKind>& kinds, int rate, std::chrono::milliseconds window = 2s)
    {
        for (PushKind k : kinds) sentBefore[k] = quotes().pushesSent(k);
        const auto outerFrom = std::chrono::steady_clock::now();
        for (PushKind k : kinds) quotes().setPushRate(k, rate);
        const auto innerFrom = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(window);
        const auto innerTo = std::chrono::steady_clock::now();
        for (PushKind k : kinds) quotes().setPushRate(k, 0);
        const auto outerTo = std::chrono::steady_clock::now();
        settle([&] { return seen.total(); });
        return {std::chrono::duration<double>(innerTo - innerFrom).count(),
                std::chrono::duration<double>(outerTo - outerFrom).count()};
    }

    // A kind's pushes are the trades of what it shows: an instrument trades at the pace of its
    // slowest view (its list, or its single kind pushed least often for it) and every view of it
    // goes out with each trade. `share` is the part of the kind's rate those trades come to (1:
    // the whole rate; a half where what it shows trades at a view pushed half as often), so the
    // count is within 10 % (and two pushes) of rate × share, and never beyond the rate; time
    // stamps forward, values moving.
    void check(PushKind kind, int rate, double share, Window w, const char* page)
    {
        SCOPED_TRACE(page);
        std::lock_guard<std::mutex> lock(seen.m);
        const int got = seen.counts[kind];
        const auto why = [&] {
            std::ostringstream o;
            o << "kind " << static_cast<int>(kind) << " at " << rate << " × " << share << ": " << got << " in "
              << w.inner << " to " << w.outer << " s (the server counts " << quotes().pushesSent(kind) - sentBefore[kind]
              << ")";
            return o.str();
        };
        // At a thousand a second a loaded machine may hold a sanitizer build's server back:
        // the exact rate is the benchmark's; here well above what a hundred would give.
        EXPECT_GE(got, rate * share * w.inner * (rate >= 1000 ? 0.3 : 0.9) - 2) << why();
        EXPECT_LE(got, rate * share * w.outer * 1.1 + 2) << why();
        switch (kind) {
        case PushKind::Snapshot: {
            auto s = seen.snapshots;
            ASSERT_GE(s.size(), 2u);
            std::sort(s.begin(), s.end(), [](const TickInner& a, const TickInner& b) { return a.numTrades < b.numTrades; });
            // Other kinds trade on the same tape around the day's path, a tick at a time or at the
            // last price, so two snapshots with one flat trade or an even number of moves between
            // them may meet at one price; the day's volume is the path's of the moment, so it
            // never goes back however fast trades come, and grows only as the clock runs.
            int moved = 0;
            for (std::size_t i = 0; i < s.size(); ++i) {
                EXPECT_LE(s[i].low, s[i].last);
                EXPECT_LE(s[i].last, s[i].high);
                EXPECT_GE(s[i].low, s[i].preClose * 0.9 - 1e-6);
                EXPECT_LE(s[i].high, s[i].preClose * 1.1 + 1e-6);
                if (i == 0) continue;
                const auto at = [](const TickInner& t) { return static_cast<std::int64_t>(t.date) * 1000000000LL + t.time; };
                EXPECT_LE(at(s[i - 1]), at(s[i])) << "a snapshot's time went back";
                moved += s[i].last != s[i - 1].last;
                EXPECT_LE(s[i - 1].volume, s[i].volume);
            }
            EXPECT_GE(moved, static_cast<int>(s.size() - 1) / 4) << "the last price stood still";
            break;
        }
        case PushKind::Book: {
            const std::set<double> prices(seen.bookBids.begin(), seen.bookBids.end());
            EXPECT_GE(prices.size(), 2u) << "the book never moved";
            break;
        }
        case PushKind::TimeShare: {
            // The newest point after each push; decoder threads may swap two pushes.
            const auto& p = seen.points;
            ASSERT_GE(p.size(), 2u);
            std::set<double> prices;
            std::int64_t newest = 0;
            int back = 0;
            for (const auto& point : p) {
                prices.insert(point.price);
                const std::int64_t at = static_cast<std::int64_t>(point.date) * 1000000000LL + point.time;
                back += at < newest;
                newest = std::max(newest, at);
            }
            EXPECT_LE(back, static_cast<int>(p.size()) / 10) << "time-share points went back";
            EXPECT_GE(prices.size(), 2u);
            break;
        }
        case PushKind::Deals:
            EXPECT_EQ(seen.dealMarks.size(), 2u) << "ticks and minute deals";
            for (const auto& d : seen.dealMarks) {
                const std::set<int> marks(d.second.begin(), d.second.end());
                EXPECT_EQ(marks.size(), d.second.size()) << d.first << ": a deal number came twice";
            }
            break;
        case PushKind::KLine: break;
        default: {
            const auto& r = seen.rows[kind];
            ASSERT_FALSE(r.empty());
            std::map<std::string, std::set<double>> prices;
            std::map<std::string, std::int64_t> newest;
            int back = 0;
            // The market list, the index members and the watch list take a row only with a new
            // time stamp (whole seconds): a row trades at most once a second there, and never
            // shows two prices under one stamp.
            std::map<std::pair<std::string, std::int64_t>, std::set<double>> byStamp;
            for (const auto& row : r) {
                const std::string k = qpCode(row.key);
                prices[k].insert(row.last);
                const std::int64_t at = static_cast<std::int64_t>(row.date) * 1000000000LL + row.time;
                if (at < newest[k]) ++back;
                newest[k] = std::max(newest[k], at);
                byStamp[{k, at}].insert(row.last);
            }
            if (kind != PushKind::PositionList) {
                for (const auto& b : byStamp)
                    EXPECT_EQ(b.second.size(), 1u) << b.first.first << " shows two prices at one time stamp";
            } else {
                for (const auto& p : prices) EXPECT_GE(p.second.size(), 2u) << p.first << " stood still";
            }
            // Decoder threads may swap two pushes of the same second.
            EXPECT_LE(back, static_cast<int>(r.size()) / 10);
        }
        }
    }

    QpSeen seen;
    std::map<PushKind, std::int64_t> sentBefore;
};

// What holdEverything holds, and how its trades are paced: 00001.HK (a header with its book,
// time-share, deals and bar) is the positions' row, AAPL the market list's, NVDA the index
// members', 00700.HK and MSFT the watch list's, and 600000.SH has its minute deals alone. Each
// list paces its own rows and goes out with each of its pushes. With every kind running, the
// positions pace 00001 and its single views at the pace of its deals (shared with 600000's), half
// the rate: it trades on every second push of the list (`all`: the share of each kind's rate its
// frames come to). In groups of three, each kind's share where the kinds beside it run
// (`grouped`): without lists the header paces 00001 with the snapshots' half for headers and its
// fifth of the other half (six tenths); with the positions list, 00001's deals pace it at half.
struct QpKindRow {
    PushKind kind;
    const char* page;
    double all;
    double grouped;
};
const QpKindRow kQpKinds[] = {
    {PushKind::Snapshot, "watch list, single-stock page", 0.5, 1.0},
    {PushKind::Book, "order book", 0.5, 0.6},
    {PushKind::TimeShare, "single-stock page time-share", 0.5, 0.6},
    {PushKind::Deals, "deals", 1.0, 1.0},
    {PushKind::KLine, "K-line", 0.5, 0.5},
    {PushKind::PositionList, "positions", 1.0, 1.0},
    {PushKind::SortedList, "market overview", 1.0, 1.0},
    {PushKind::ComponentList, "index members", 1.0, 1.0},
    {PushKind::WatchList, "watch list", 1.0, 1.0},
};

} // namespace

// Every kind at once at 10 per second: each trade of a held instrument brings all its views.
TEST_F(BackendQuotePushRates, EveryHeldKindIsPushedAtTenPerSecondWithTimeForwardAndValuesMoving)
{
    holdEverything();
    std::vector<PushKind> all;
    for (const auto& row : kQpKinds) all.push_back(row.kind);
    const Window w = run(all, 10);
    for (const auto& row : kQpKinds) check(row.kind, 10, row.all, w, row.page);
}

// At 100 per second, three kinds at a time (300 in all, which a loaded machine's sanitizer
// build still serves in time).
TEST_F(BackendQuotePushRates, EveryHeldKindIsPushedAtAHundredPerSecond)
{
    holdEverything();
    for (std::size_t from = 0; from < std::size(kQpKinds); from += 3) {
        seen.clear();
        std::vector<PushKind> group;
        for (std::size_t k = from; k < from + 3 && k < std::size(kQpKinds); ++k) group.push_back(kQpKinds[k].kind);
        const Window w = run(group, 100);
        for (std::size_t k = from; k < from + 3 && k < std::size(kQpKinds); ++k)
            check(kQpKinds[k].kind, 100, kQpKinds[k].grouped, w, kQpKinds[k].page);
    }
}

// One kind at a time at 1,000 per second.
TEST_F(BackendQuotePushRates, EachKindAloneReachesAThousandPerSecond)
{
    holdEverything();
    for (const auto& row : kQpKinds) {
        seen.clear();
        const Window w = run({row.kind}, 1000, 1s);
        check(row.kind, 1000, 1.0, w, row.page);
    }
}

// Phases at each bound, halted and delisted, by the server clock (December: New York on
// standard time). Status codes: 1 pre-open, 2 trading, 3 halted, 4 delisted, 5 closed, 6 lunch,
// 8 US pre-market, 9 US after hours; the US phase: 1 pre-market, 2 regular, 3 after hours.
TEST_F(BackendQuotePush, StatusAndPhaseFollowTheClockAtEveryBound)
{
    for (auto m : {ServerClock::Market::Mainland, ServerClock::Market::HongKong, ServerClock::Market::US})
        clock->clearForcedPhase(m);
    clock->set(qpLocal(ServerClock::Market::US, "2026-12-15 20:00:00"), false);
    const Key halted = qpKey(Market::Quote::HKEX, "00002");
    const Key delisted = qpKey(Market::Quote::SSE, "600003");
    quotes().setStatus("HKEX", "00002", QuoteServer::Status::Halted);
    quotes().setStatus("SESH", "600003", QuoteServer::Status::Delisted);
    for (const Key& k : {hk, sh, us, halted, delisted}) centre->subSnapshot(k);

    struct Row {
        const char* page;
        Key key;
        ServerClock::Market market;
        const char* local;
        char status;
        int phase; // the centre's trading phase (non-US: 2 whenever the extended flag is 0)
        const char* text;
    };
    const auto CN = ServerClock::Market::Mainland;
    const auto HK = ServerClock::Market::HongKong;
    const auto US = ServerClock::Market::US;
    const Row rows[] = {
        {"order book", sh, CN, "2026-12-16 09:14:59", '5', 2, "已收盘"},
        {"order book", sh, CN, "2026-12-16 09:15:00", '1', 2, "集合竞价"},
        {"order book", sh, CN, "2026-12-16 09:29:59", '1', 2, "集合竞价"},
        {"order book", sh, CN, "2026-12-16 09:30:00", '2', 2, "交易中"},
        {"order book", sh, CN, "2026-12-16 11:29:59", '2', 2, "交易中"},
        {"order book", sh, CN, "2026-12-16 11:30:00", '6', 2, "午间休市"},
        {"order book", sh, CN, "2026-12-16 12:59:59", '6', 2, "午间休市"},
        {"order book", sh, CN, "2026-12-16 13:00:00", '2', 2, "交易中"},
        {"order book", sh, CN, "2026-12-16 14:59:59", '2', 2, "交易中"},
        {"order book", sh, CN, "2026-12-16 15:00:00", '5', 2, "已收盘"},
        {"watch list", hk, HK, "2026-12-16 15:00:01", '2', 2, "交易中"},
        {"watch list", hk, HK, "2026-12-16 16:09:59", '2', 2, "交易中"},
        {"watch list", hk, HK, "2026-12-16 16:10:00", '5', 2, "已收盘"},
        {"watch list", hk, HK, "2026-12-17 08:59:59", '5', 2, "已收盘"},
        {"watch list", hk, HK, "2026-12-17 09:00:00", '1', 2, "集合竞价"},
        {"watch list", hk, HK, "2026-12-17 09:30:00", '2', 2, "交易中"},
        {"watch list", hk, HK, "2026-12-17 11:59:59", '2', 2, "交易中"},
        {"watch list", hk, HK, "2026-12-17 12:00:00", '6', 2, "午间休市"},
        {"watch list", hk, HK, "2026-12-17 13:00:00", '2', 2, "交易中"},
        {"trading page", halted, HK, "2026-12-17 13:00:01", '3', 2, "停牌"},
        {"trading page", delisted, CN, "2026-12-17 13:00:02", '4', 2, "已退市"},
        {"single-stock page", us, US, "2026-12-17 03:59:59", '5', 2, "已收盘"},
        {"single-stock page", us, US, "2026-12-17 04:00:00", '8', 1, "盘前交易"},
        {"single-stock page", us, US, "2026-12-17 09:29:59", '8', 1, "盘前交易"},
        {"single-stock page", us, US, "2026-12-17 09:30:00", '2', 2, "交易中"},
        {"single-stock page", us, US, "2026-12-17 15:59:59", '2', 2, "交易中"},
        {"single-stock page", us, US, "2026-12-17 16:00:00", '9', 3, "盘后交易"},
        {"single-stock page", us, US, "2026-12-17 19:59:59", '9', 3, "盘后交易"},
        {"single-stock page", us, US, "2026-12-17 20:00:00", '5', 2, "已收盘"},
        {"watch list", hk, HK, "2026-12-19 10:00:00", '5', 2, "已收盘"}, // Saturday
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.page) + " " + qpCode(row.key) + " " + row.local);
        clock->set(qpLocal(row.market, row.local), false);
        int date = 0, hh = 0, mm = 0, ss = 0;
        {
            int y, mo, d;
            std::sscanf(row.local, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &hh, &mm, &ss);
            date = y * 10000 + mo * 100 + d;
        }
        const int time = (hh * 10000 + mm * 100 + ss) * 1000;
        quotes().pushSnapshotsNow();
        ExtQuote q;
        ASSERT_TRUE(quotes().waitFor([&] { return centre->getQuote(row.key, q) && q.tick.date == date && q.tick.time == time; }))
            << "got " << q.tick.date << " " << q.tick.time;
        EXPECT_EQ(q.tick.timeStatus, row.status);
        EXPECT_EQ(q.tick.tradingPhase, row.phase);
        char clockText[16];
        std::snprintf(clockText, sizeof clockText, " %02d:%02d:%02d", hh, mm, ss);
        // A US clock ends with its zone mark.
        EXPECT_EQ(std::string(q.tick.timeInfo), std::string(row.text) + clockText + (row.market == US ? "美东" : ""));
    }
}

// An underlying's snapshot held back while its neighbours' keep coming (warrants page).
TEST_F(BackendQuotePush, AWithheldSnapshotStaysAwayUntilReleased)
{
    std::mutex m;
    std::map<std::string, int> got;
    connections.emplace_back(centre->sigSnapshot.connect([&](const ExtQuote& q) {
        std::lock_guard<std::mutex> lock(m);
        ++got[qpCode(q.tick.key)];
    }));
    auto count = [&](const Key& k) {
        std::lock_guard<std::mutex> lock(m);
        return got[qpCode(k)];
    };
    quotes().holdSnapshots("HKEX", "00001", true);
    centre->subSnapshot(hk);
    centre->subSnapshot(us);
    quotes().setPushRate(100);
    ASSERT_TRUE(quotes().waitFor([&] { return count(us) >= 20; }));
    EXPECT_EQ(count(hk), 0);
    quotes().holdSnapshots("HKEX", "00001", false);
    EXPECT_TRUE(quotes().waitFor([&] { return count(hk) >= 5; }));
    quotes().setPushRate(0);
}

// Book depth per market: 10 levels Hong Kong, 5 mainland, 1 US (order book, order ticket).
TEST_F(BackendQuotePush, BookDepthFollowsTheMarket)
{
    struct Row {
        const char* page;
        Key key;
        int depth;
    };
    const Row rows[] = {{"order book", hk, 10}, {"order book", sh, 5}, {"order ticket", us, 1}};
    std::mutex m;
    std::map<std::string, TickInner> books;
    connections.emplace_back(centre->sigQuote10.connect([&](const ExtQuote& q) {
        std::lock_guard<std::mutex> lock(m);
        books[qpCode(q.tick.key)] = q.tick;
    }));
    for (const Row& row : rows) centre->subQuote10(row.key);
    ASSERT_TRUE(quotes().waitFor([&] {
        std::lock_guard<std::mutex> lock(m);
        return books.size() == 3;
    }));
    std::lock_guard<std::mutex> lock(m);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.page) + " " + qpCode(row.key));
        const TickInner& t = books[qpCode(row.key)];
        int bids = 0, asks = 0;
        for (int l = 0; l < 10; ++l) {
            bids += t.bidLevels[l].price > 0 && t.bidLevels[l].volume > 0;
            asks += t.askLevels[l].price > 0 && t.askLevels[l].volume > 0;
        }
        EXPECT_EQ(bids, row.depth);
        EXPECT_EQ(asks, row.depth);
        for (int l = 1; l < row.depth; ++l) {
            EXPECT_LT(t.bidLevels[l].price, t.bidLevels[l - 1].price);
            EXPECT_GT(t.askLevels[l].price, t.askLevels[l - 1].price);
        }
        EXPECT_LT(t.bidLevels[0].price, t.askLevels[0].price);
    }
}

namespace {

// A client whose decoder stalls: its link stops reading after a few frames.
class BackendQuoteSlowClient : public BackendQuotePush {
protected:
    void SetUp() override
    {
        backlogFrames = 4;
        BackendQuotePush::SetUp();
    }
};

} // namespace

// The server drops a client that falls behind instead of queueing for it without end (the
// bound counts what the server holds; the kernel's buffers come first); the client finds its
// link gone once it reads again (or its next heartbeat is refused).
TEST_F(BackendQuoteSlowClient, AClientThatFallsBehindIsDroppedAndCounted)
{
    // The decoders stall in the book's slot until released. What the slot waits on is shared
    // with it: frames read before the drop are still decoded after this body has returned.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool released = false;
        void open()
        {
            std::lock_guard<std::mutex> lock(m);
            released = true;
            cv.notify_all();
        }
    };
    const auto gate = std::make_shared<Gate>();
    boost::signals2::scoped_connection stall = centre->sigQuote10.connect([gate](const ExtQuote&) {
        std::unique_lock<std::mutex> lock(gate->m);
        gate->cv.wait(lock, [&] { return gate->released; });
    });
    struct Release {
        std::shared_ptr<Gate> gate;
        ~Release() { gate->open(); }
    } release{gate};
    quotes().setMaxUnsentBytes(256 * 1024);
    // The client asks for an 8 MB receive buffer, which fills before the server holds
    // anything. One stock's book, ten levels a side, is the push the server builds with the
    // least work per byte: a sanitizer build on a loaded machine fills the buffers in seconds,
    // where lists of every Hong Kong stock took a minute.
    centre->subQuote10(hk);
    quotes().setPushRate(PushKind::Book, 20000);
    ASSERT_TRUE(quotes().waitFor([&] { return quotes().slowClientsDropped() > 0; }, 60s))
        << "never dropped; pushed " << quotes().pushesSent(PushKind::Book);
    quotes().setPushRate(PushKind::Book, 0);
    EXPECT_EQ(quotes().slowClientsDropped(), 1);
    // Reading again, the client finds its link gone.
    gate->open();
    EXPECT_TRUE(quotes().waitFor([&] { return sawState(-1); }, 60s)) << "the link never went";
}

// stop() with every kind flowing at its highest rate to a connected client returns within
// a second, and the client sees the link go.
TEST_F(BackendQuotePushRates, StopWithEverythingRunningEndsWithinASecond)
{
    holdEverything();
    for (const auto& row : kQpKinds) quotes().setPushRate(row.kind, 1000);
    quotes().setPushRate(PushKind::Snapshot, 1000);
    ASSERT_TRUE(quotes().waitFor([&] { return seen.count(PushKind::Snapshot) >= 200; }));
    const auto from = std::chrono::steady_clock::now();
    quotes().stop();
    const auto took = std::chrono::steady_clock::now() - from;
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(quotes().waitFor([&] { return sawState(-1); }, 30s));
    // Setters after the stop return at once.
    quotes().setPushRate(PushKind::Book, 10);
    EXPECT_TRUE(quotes().held().empty());
}

// A pushed deal is the day's deal of its number: the web's list of today, asked later, holds it
// under that number with its time, price, size and side, among the path's deals stamped before
// and after it, so the list runs on without a gap, a repeat or a time going back.
TEST_F(BackendQuotePush, PushedDealsAreInTheWebsListOfTodayUnderTheirNumbers)
{
    // Wednesday 16 December 2026 in Hong Kong, the clock standing at 14:12:30, then at 14:15:10.
    clock->set(qpLocal(ServerClock::Market::HongKong, "2026-12-16 14:12:30"), false);
    backend->web().setClock(clock);
    ASSERT_EQ(UserService::Login("13800138000", "Demo1234", "+86", 1), 0);
    std::mutex m;
    std::vector<int> marks;
    connections.emplace_back(centre->sigTransactionCount.connect([&](const Key& k, int mark) {
        std::lock_guard<std::mutex> lock(m);
        if (qpCode(k) == qpCode(hk)) marks.push_back(mark);
    }));
    const auto pushes = [&] {
        std::lock_guard<std::mutex> lock(m);
        return marks.size();
    };
    ASSERT_TRUE(centre->subTransaction(hk));
    ASSERT_TRUE(quotes().waitFor([&] { return pushes() >= 2; }, 30s)) << "the subscription's answer";
    settle(pushes);

    using Deal = Market::QuoteDef::Transaction;
    const auto web = [](int from, int count) {
        SendTransactionData ask;
        ask.code = QStringLiteral("00001");
        ask.exchange = QStringLiteral("HKEX");
        ask.transaction_pagetype = 1;
        ask.order = from;
        ask.query_num = count;
        QVector<Deal> out;
        StockService::getTransaction(ask, out);
        return out;
    };
    // The number of the web's newest deal of today.
    const auto newest = [] {
        SendTransactionData ask;
        ask.code = QStringLiteral("00001");
        ask.exchange = QStringLiteral("HKEX");
        ask.transaction_pagetype = 0;
        ask.query_num = 1;
        QVector<Deal> out;
        StockService::getTransaction(ask, out);
        return out.isEmpty() ? 0 : out.last().order;
    };
    // A run of pushes at a standing clock: numbers one after another from the day's count on.
    std::vector<Deal> pushed;
    int firstPushed = 0;
    for (const char* moment : {"2026-12-16 14:12:30", "2026-12-16 14:15:10"}) {
        SCOPED_TRACE(moment);
        clock->set(qpLocal(ServerClock::Market::HongKong, moment), false);
        const int dayBefore = newest();
        const std::size_t before = pushes();
        quotes().setPushRate(PushKind::Deals, 50);
        ASSERT_TRUE(quotes().waitFor([&] { return pushes() >= before + 10; }, 30s));
        quotes().setPushRate(PushKind::Deals, 0);
        settle(pushes);
        std::vector<int> run;
        {
            std::lock_guard<std::mutex> lock(m);
            run.assign(marks.begin() + static_cast<long>(before), marks.end());
        }
        std::sort(run.begin(), run.end()); // decoder threads may swap two pushes
        // A push's mark is the number after its deal.
        ASSERT_EQ(run.front() - 1, dayBefore + 1) << "the first push follows the day's newest deal";
        for (std::size_t k = 1; k < run.size(); ++k) ASSERT_EQ(run[k], run[k - 1] + 1);
        // What the centre holds of them came in the pushes (none missing, so nothing was fetched).
        QList<Deal> rows;
        double preClose = 0;
        int precision = 0;
        centre->getTransaction(hk, run.front() - 1, static_cast<int>(run.size()), rows, preClose, precision);
        ASSERT_EQ(rows.size(), static_cast<int>(run.size()));
        for (int k = 0; k < rows.size(); ++k) {
            ASSERT_EQ(rows[k].order, run.front() - 1 + k);
            pushed.push_back(rows[k]);
        }
        if (!firstPushed) firstPushed = run.front() - 1;
    }

    // Asked afterwards, the web's list holds each pushed deal under its number.
    const QVector<Deal> day = web(firstPushed, pushed.back().order - firstPushed + 1);
    ASSERT_EQ(day.size(), pushed.back().order - firstPushed + 1);
    std::size_t p = 0;
    for (int k = 0; k < day.size(); ++k) {
        SCOPED_TRACE(day[k].order);
        ASSERT_EQ(day[k].order, firstPushed + k) << "a gap or a repeat";
        EXPECT_EQ(day[k].date, 20261216);
        if (k > 0) EXPECT_LE(day[k - 1].time, day[k].time) << "a time going back";
        if (p < pushed.size() && pushed[p].order == day[k].order) {
            EXPECT_EQ(day[k].time, pushed[p].time);
            EXPECT_NEAR(day[k].price, pushed[p].price, 1e-5); // the web's prices are single-precision
            EXPECT_EQ(day[k].quantity, pushed[p].quantity);
            EXPECT_EQ(day[k].tag, pushed[p].tag);
            ++p;
        }
    }
    EXPECT_EQ(p, pushed.size()) << "a pushed deal the web's list does not hold";
    EXPECT_GT(pushed.back().order - firstPushed + 1, static_cast<int>(pushed.size()))
        << "the path's deals of the minutes between the runs come between them";
}
