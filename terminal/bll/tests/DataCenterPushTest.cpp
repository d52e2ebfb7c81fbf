#include "DataCenterFixture.h"

#include <SarvikBLL/datacenter/MarketWeb.h>
#include <SarvikBLL/datacenter/StockInformation.h>

#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

using namespace Market::QuoteDef;
using Peer = StockDataCenterTestPeer;

namespace {

class DataCenterPushTest : public DataCenterFixture {
protected:
    void SetUp() override
    {
        DataCenterFixture::SetUp();
        files.serveAll(web, "/files/", {32, 33, 34, 36, 37, 6});
        configure({32, 33, 34, 36, 37, 6});
        centre->downFile(false);
        ASSERT_TRUE(centre->getStock(hk));
        auto count = [this](const char* name) {
            return [this, name](auto&&...) {
                std::lock_guard<std::mutex> lock(mutex);
                ++raised[name];
            };
        };
        connections.emplace_back(centre->sigSnapshot.connect(count("snapshot")));
        connections.emplace_back(centre->sigQuote10.connect(count("quote10")));
        connections.emplace_back(centre->sigTradeSnapshot.connect(count("tradeSnapshot")));
        connections.emplace_back(centre->sigTradeQuote10.connect(count("tradeQuote10")));
        connections.emplace_back(centre->sigTimeLineChanged.connect(count("timer")));
        connections.emplace_back(centre->sigKLineChanged.connect([this](const Key&, int n) {
            std::lock_guard<std::mutex> lock(mutex);
            ++raised["kline"];
            lastCount = n;
        }));
        connections.emplace_back(centre->sigTransactionCount.connect(count("deals")));
        connections.emplace_back(centre->sigTimerTransactionCount.connect(count("timerDeals")));
        connections.emplace_back(centre->sigBlockList.connect([this](std::vector<ExtQuote>& rows) {
            std::lock_guard<std::mutex> lock(mutex);
            ++raised["block"];
            lastRows = rows.size();
        }));
        connections.emplace_back(centre->sigWatchList.connect(count("watch")));
        connections.emplace_back(centre->sigOptionSmallList.connect([this](std::vector<NewSmallBasic>& rows) {
            std::lock_guard<std::mutex> lock(mutex);
            ++raised["small"];
            lastRows = rows.size();
        }));
        connections.emplace_back(centre->sigPositionSmallList.connect(count("positions")));
        connections.emplace_back(centre->sigIndexMentList.connect(count("components")));
        connections.emplace_back(centre->sigPreCloseChanged.connect(count("preClose")));
        connections.emplace_back(centre->sigCloseQuote.connect(count("close")));
    }

    using Key = Market::Quote::InstrumentKey;
    std::map<std::string, int> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto out = raised;
        raised.clear();
        return out;
    }

    template <typename Tick>
    Tick tick(const Key& k, double last)
    {
        Tick t;
        t.key = k;
        t.last = last;
        t.preClose = 10.0;
        return t;
    }

    const Key hk = key(Market::Quote::HKEX, "00001");
    const Key us = key(Market::Quote::NASDAQ, "AAPL");
    const Key unknown = key(Market::Quote::HKEX, "99999");
    std::map<std::string, int> raised;
    int lastCount = -1;
    std::size_t lastRows = 0;
};

template <typename Record, typename Row>
CountedPtr<Record> rowsFor(std::initializer_list<Market::Quote::InstrumentKey> keys, int declared)
{
    auto r = makeCounted<Record, Row>(keys.size());
    int i = 0;
    for (const auto& k : keys) r->rows()[i++].key = k;
    r->count = declared;
    return r;
}

} // namespace

TEST_F(DataCenterPushTest, EachPushRaisesItsSignalForThePageModel)
{
    auto l1 = tick<L1TickEx>(us, 101.5);
    auto l2 = tick<L2TickEx>(hk, 10.2);
    auto timerPush = makeCounted<RespPCTimer, TimeLine>(2);
    timerPush->key = hk;
    timerPush->count = 2;
    timerPush->points()[0].date = timerPush->points()[1].date = 20240528;
    timerPush->points()[0].time = 93100000;
    timerPush->points()[1].time = 93200000;
    auto klinePush = makeCounted<RespPCKLine, KLine>(1);
    klinePush->key = hk;
    klinePush->count = -5; // never more than arrived, never below none
    auto deals = makeCounted<RespTransaction, Transaction>(3);
    deals->key = hk;
    deals->count = 3;
    for (int i = 0; i < 3; ++i) deals->rows()[i].order = 100 + i;
    auto timerDeals = makeCounted<RespTimerTransaction, TimeSharingTrade>(1);
    timerDeals->key = us;
    timerDeals->count = 1;
    RespPreClosePrice pre;
    pre.key = hk;
    pre.preClose = 9.87;
    auto sorted = makeCounted<RespGetSnapshotList, SnapshotSimple>(2);
    sorted->count = 2;
    sorted->items()[0].key = hk;
    sorted->items()[1].key = us;
    auto small = rowsFor<RtnSmallBasicList, NewSmallBasic>({hk, unknown, us}, 3);

    struct Case {
        const char* name;
        int model;
        std::function<void()> push;
        std::map<std::string, int> expected;
    };
    const std::vector<Case> cases = {
        {"level-1 snapshot", 0, [&] { Peer::snapshotL1(*centre, &l1); }, {{"snapshot", 1}}},
        {"level-2 snapshot", 2, [&] { Peer::snapshotL2(*centre, &l2); }, {{"snapshot", 1}}},
        {"level-1 book", 0, [&] { Peer::quote10L1(*centre, &l1); }, {{"quote10", 1}}},
        {"level-2 book", 3, [&] { Peer::quote10L2(*centre, &l2); }, {{"quote10", 1}}},
        {"trading page snapshot", 10, [&] { Peer::snapshotL1(*centre, &l1); }, {{"tradeSnapshot", 1}}},
        {"trading page book", 10, [&] { Peer::quote10L2(*centre, &l2); }, {{"tradeQuote10", 1}}},
        {"broker book", 0, [&] { Peer::brokerBook(*centre, &l1); }, {{"tradeQuote10", 1}}},
        {"broker tick", 0, [&] { Peer::brokerTick(*centre, &l1); }, {{"tradeSnapshot", 1}}},
        {"time-share", 0, [&] { Peer::timer(*centre, timerPush.get()); }, {{"timer", 1}}},
        {"K-line with a negative count", 0, [&] { Peer::kline(*centre, klinePush.get()); }, {{"kline", 1}}},
        {"deals", 0, [&] { Peer::deals(*centre, deals.get()); }, {{"deals", 1}}},
        {"time-share deals", 0, [&] { Peer::timerDeals(*centre, timerDeals.get()); }, {{"timerDeals", 1}}},
        {"previous close", 0, [&] { Peer::preClose(*centre, &pre); }, {{"preClose", 1}}},
        {"sorted list, block page", 2, [&] { Peer::sortedList(*centre, sorted.get()); }, {{"block", 1}}},
        {"sorted list, other page", 5, [&] { Peer::sortedList(*centre, sorted.get()); }, {}},
        {"watch-list snapshots", 5, [&] { Peer::optionList(*centre, sorted.get()); }, {{"watch", 1}}},
        {"short rows", 0, [&] { Peer::smallList(*centre, small.get()); }, {{"small", 1}}},
        {"positions", 0, [&] { Peer::positions(*centre, small.get()); }, {{"positions", 1}}},
        {"components", 0, [&] { Peer::components(*centre, small.get()); }, {{"components", 1}}},
    };
    for (const Case& c : cases) {
        centre->setCurrentModel(c.model);
        take();
        c.push();
        EXPECT_EQ(take(), c.expected) << c.name;
    }
    EXPECT_EQ(lastCount, 0);
    EXPECT_EQ(lastRows, 2u); // the unknown row of the short list is left out
    EXPECT_EQ(centre->getStock(hk)->getInstrumentInfo().preClose(), 9.87);
    EXPECT_EQ(centre->getStock(hk)->getTransactionTotal(), 3);
    std::vector<TimeLine> points;
    double preClose = 0;
    ASSERT_TRUE(centre->getTodayTimerLine(hk, points, preClose));
    EXPECT_EQ(points.size(), 2u);
}

TEST_F(DataCenterPushTest, BadRecordsChangeNothingOrOnlyWhatArrived)
{
    // Unknown instruments: nothing raised, no model made.
    auto l1 = tick<L1TickEx>(unknown, 1.0);
    auto l2 = tick<L2TickEx>(unknown, 1.0);
    auto kline = makeCounted<RespPCKLine, KLine>(0);
    kline->key = unknown;
    auto timer = makeCounted<RespPCTimer, TimeLine>(0);
    timer->key = unknown;
    Peer::snapshotL1(*centre, &l1);
    Peer::quote10L2(*centre, &l2);
    Peer::kline(*centre, kline.get());
    Peer::timer(*centre, timer.get());
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(centre->getStock(unknown));

    // Level counts beyond the book are cut to it; zero and negative prices are kept as sent.
    l2 = tick<L2TickEx>(hk, -3.0);
    l2.bidLevelCount = 1000000;
    l2.askLevelCount = -7;
    l2.volume = INT64_MAX;
    Peer::snapshotL2(*centre, &l2);
    const auto snap = centre->getStock(hk)->getQuoteSnap();
    EXPECT_EQ(snap->bidLevelCount, 10);
    EXPECT_EQ(snap->askLevelCount, 0);
    EXPECT_EQ(snap->last, -3.0);
    EXPECT_EQ(snap->volume, INT64_MAX);
    take();

    // Negative list counts give empty lists, still announced.
    auto list = rowsFor<RtnSmallBasicList, NewSmallBasic>({hk}, -1);
    Peer::smallList(*centre, list.get());
    EXPECT_EQ(take(), (std::map<std::string, int>{{"small", 1}}));
    EXPECT_EQ(lastRows, 0u);

    // A sorted list naming an instrument the centre lacks gets a model for it.
    centre->setCurrentModel(2);
    auto sorted = makeCounted<RespGetSnapshotList, SnapshotSimple>(3);
    sorted->count = 3;
    sorted->items()[0].key = hk;
    sorted->items()[1].key = unknown;
    sorted->items()[1].last = 4.5;
    sorted->items()[2].key = us;
    Peer::sortedList(*centre, sorted.get());
    EXPECT_EQ(lastRows, 3u);
    ASSERT_TRUE(centre->getStock(unknown));
    EXPECT_EQ(centre->getStock(unknown)->getQuoteSnap()->last, 4.5);
}

// A chart's day bar moves with the header: a snapshot that changes it raises the K-line signal
// of its newest bar, one that changes nothing (or a stock without a chart) raises none.
TEST_F(DataCenterPushTest, ASnapshotMovingTodaysBarRaisesTheKLineSignal)
{
    const auto m = centre->getStock(hk);
    ASSERT_TRUE(m);
    m->tradingDate = 20240528;
    m->tradeStartTime = 93000000;
    m->tradeEndTime = 160000000;
    MarketWeb web;
    web.kline = [](const SendKLineData&, ResponseListDataTemplate<ReceiveKLineData>& out) {
        ReceiveKLineData r;
        r.dateTime = QDateTime(QDate(2024, 5, 27), QTime(0, 0));
        r.open_px = r.high_px = r.low_px = r.close_px = r.pre_close_px = 10.0;
        out.append(r);
    };
    MarketWeb::install(web);
    KLineSendData day;
    day.code = "00001";
    day.exchange = hk.exchange;
    day.type = KLineDay;
    day.stockRight = 0;
    day.startTime = QDateTime(QDate(2024, 5, 28), QTime(15, 0));
    QList<QDateTime> times;
    m->getKLineListTime(day, times);
    MarketWeb::reset();
    auto minute = makeCounted<RespPCKLine, KLine>(1);
    minute->key = hk;
    minute->count = 1;
    KLine& b = minute->bars()[0];
    b.date = 20240528;
    b.time = 93100000;
    b.open = b.high = b.low = b.close = 10.1;
    Peer::kline(*centre, minute.get());
    take();
    lastCount = -1;

    auto quote = tick<L1TickEx>(hk, 10.3);
    quote.tradingDate = 20240528;
    quote.open = 10.1;
    quote.high = 10.4;
    quote.low = 10.0;
    const struct {
        const char* what;
        Key key;
        double last;
        std::map<std::string, int> raised;
        float close;
    } cases[] = {
        {"a new last price", hk, 10.3, {{"snapshot", 1}, {"kline", 1}}, 10.3f},
        {"the same figures", hk, 10.3, {{"snapshot", 1}}, 10.3f},
        {"a stock without a chart", us, 99.0, {{"snapshot", 1}}, 10.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        quote.key = c.key;
        quote.last = c.last;
        Peer::snapshotL1(*centre, &quote);
        EXPECT_EQ(take(), c.raised);
        std::vector<KlineInner> bars;
        m->getKLineTarget(day, bars);
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_FLOAT_EQ(bars.back().close, c.close);
        EXPECT_FLOAT_EQ(bars.back().high, 10.4f);
    }
    EXPECT_EQ(lastCount, 1);
}

TEST_F(DataCenterPushTest, CloseNoticeCarriesAtMost39Characters)
{
    std::string text;
    connections.emplace_back(centre->sigSnapshot.connect([&](const ExtQuote& q) { text = q.tick.timeInfo; }));
    centre->onCloseQuotation(hk, QString(50, QLatin1Char('x')));
    EXPECT_EQ(text, std::string(39, 'x'));
    EXPECT_EQ(centre->getStock(hk)->getQuoteSnap()->timeInfo[0], '\0'); // the model keeps its own
}

TEST_F(DataCenterPushTest, LevelOneAndBrokerTicksFromTwoThreads)
{
    centre->setCurrentModel(10);
    std::atomic<bool> go{false};
    auto run = [&](bool broker) {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 2000; ++i) {
            auto t = tick<L1TickEx>(i % 2 ? hk : us, 10.0 + i);
            if (broker) {
                Peer::brokerTick(*centre, &t);
                Peer::brokerBook(*centre, &t);
            } else {
                Peer::snapshotL1(*centre, &t);
                Peer::quote10L1(*centre, &t);
            }
        }
    };
    std::thread a(run, false), b(run, true);
    go = true;
    a.join();
    b.join();
    const auto seen = take();
    EXPECT_EQ(seen.at("tradeSnapshot"), 4000);
    EXPECT_EQ(seen.at("tradeQuote10"), 4000);
    EXPECT_EQ(centre->getBrokerSubMap().value("AAPL"), 11);
}
