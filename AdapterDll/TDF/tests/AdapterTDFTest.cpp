// The TDF adapter made by the factory and driven through the kit's stand-in: the open and
// its retries, the login, records of every kind filtered by market, market close, stop while
// the kit delivers, restarts, recording and replay, and the example in the host.
#include "AdapterTDF_Quote.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Testing/HostProcess.h>
#include <QV/sdk/tdf/TdfStandIn.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;
namespace sdk = QV::sdk::tdf;

namespace {

// Packed record fields are read by value: a reference to one may be misaligned.
template <typename T>
T value(T v)
{
    return v;
}

bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> ticks, indices, trades, orders;
    std::vector<L2Tick> tickRecords;
    std::vector<boost::signals2::scoped_connection> links;

    void attach(QuoteAdapter& a)
    {
        links.emplace_back(a.sigL2Tick.connect([this](const L2Tick* r) {
            std::lock_guard<std::mutex> lock(mutex);
            tickRecords.push_back(*r);
            ticks.push_back(r->m_instrumentKey.m_instrumentID);
            changed.notify_all();
        }));
        links.emplace_back(a.sigL2Index.connect([this](const L2Index* r) { add(indices, r->m_instrumentKey.m_instrumentID); }));
        links.emplace_back(a.sigL2Trade.connect([this](const L2Trade* r) { add(trades, r->m_instrumentKey.m_instrumentID); }));
        links.emplace_back(a.sigL2Order.connect([this](const L2Order* r) { add(orders, r->m_instrumentKey.m_instrumentID); }));
    }
    void add(std::vector<std::string>& to, std::string what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        to.push_back(std::move(what));
        changed.notify_all();
    }
    bool waitCount(std::vector<std::string>& of, std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return of.size() >= n; });
    }
    std::size_t total()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ticks.size() + indices.size() + trades.size() + orders.size();
    }
};

template <typename T>
T item(const char* windCode)
{
    T d{};
    std::strncpy(d.szWindCode, windCode, sizeof d.szWindCode - 1);
    const std::string code(windCode);
    std::strncpy(d.szCode, code.substr(0, code.find('.')).c_str(), sizeof d.szCode - 1);
    return d;
}

TDF_MARKET_DATA tick(const char* windCode, uint32_t last)
{
    auto d = item<TDF_MARKET_DATA>(windCode);
    d.nStatus = 'O';
    d.nPreClose = 100000;
    d.nMatch = last;
    d.nTime = 93000000;
    d.nBidPrice[0] = last;
    d.nBidVol[0] = 500;
    return d;
}

template <typename T>
void push(int kind, const std::vector<T>& items)
{
    sdk::standInPush(kind, items.data(), static_cast<int>(items.size()), sizeof(T));
}

void pushClose(const char* market)
{
    TDF_MARKET_CLOSE c{};
    std::strncpy(c.szMarket, market, sizeof c.szMarket - 1);
    sdk::standInPush(TDF_MSG_SYS_MARKET_CLOSE, &c, 1, sizeof c);
}

class AdapterTDFTest : public ::testing::Test {
protected:
    void SetUp() override { sdk::standInReset(); }
    void TearDown() override
    {
        adapter.reset();
        const auto counts = sdk::standInCounts();
        EXPECT_EQ(0, counts.openHandles);
        EXPECT_TRUE(eventually([] { return sdk::standInCounts().runningThreads == 0; }));
        EXPECT_EQ(0, counts.contractViolations);
    }

    AdapterTDF_Quote& create(const std::string& reserved, const std::string& recordFile = "",
                             const std::string& addrs = "tcp://10.1.2.3:6221;tcp://10.1.2.4:6222")
    {
        const std::string xml = "<configure><adapters><item key=\"realMD\" value=\"tdf\"/><item key=\"pluginDir\" value=\"" +
                                std::string(QV_PLUGIN_DIR) +
                                "\"/><tdf><item key=\"dll\" value=\"QV_Adapter_TDF.dll\"/>"
                                "<item key=\"quoteAddrs\" value=\"" + addrs +
                                "\"/><item key=\"userID\" value=\"tdfuser\"/><item key=\"passwordQ\" value=\"s3cret\"/>"
                                "<item key=\"source\" value=\"TDF\"/><item key=\"reserved\" value=\"" + reserved +
                                "\"/><item key=\"recordFile\" value=\"" + recordFile + "\"/></tdf></adapters></configure>";
        EXPECT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
        adapter = factory.createQuoteAdapter("tdf");
        auto* tdf = dynamic_cast<AdapterTDF_Quote*>(adapter.get());
        EXPECT_TRUE(tdf);
        tdf->setRetryDelay(std::chrono::milliseconds(5));
        tdf->setCloseDelay(std::chrono::milliseconds(20));
        return *tdf;
    }

    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    boost::shared_ptr<QuoteAdapter> adapter;
};

} // namespace

TEST_F(AdapterTDFTest, OpensLogsInAndRaisesEveryKindOfItsMarkets)
{
    auto& a = create("SH;SZ|1;2|1");
    Seen seen;
    seen.attach(a);
    EXPECT_EQ(0, a.start());
    EXPECT_EQ(0, a.start()); // already started: nothing more
    ASSERT_TRUE(eventually([&] { return a.status() == 2; }));
    ASSERT_TRUE(eventually([&] { return a.markets().size() == 2; }));
    const auto calls = sdk::standInCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_NE(std::string::npos, calls[0].find("ip=10.1.2.3 port=6221 user=tdfuser pwd=s3cret markets=SH;SZ flags=3")) << calls[0];

    push(TDF_MSG_DATA_MARKET, std::vector<TDF_MARKET_DATA>{tick("600000.SH", 123400), tick("00700.HK", 1), tick("000002", 1),
                                                           tick("000001.SZ", 99000)});
    auto refused = tick("600036.SH", 1);
    refused.nPreClose = 0;
    push(TDF_MSG_DATA_MARKET, std::vector<TDF_MARKET_DATA>{refused});
    push(TDF_MSG_DATA_INDEX, std::vector<TDF_INDEX_DATA>{item<TDF_INDEX_DATA>("000300.SH")});
    push(TDF_MSG_DATA_TRANSACTION, std::vector<TDF_TRANSACTION>{item<TDF_TRANSACTION>("000001.SZ"), item<TDF_TRANSACTION>("000002.SZ")});
    push(TDF_MSG_DATA_ORDER, std::vector<TDF_ORDER>{item<TDF_ORDER>("600000.SH")});
    push(-50, std::vector<TDF_ORDER>{item<TDF_ORDER>("600000.SH")}); // a kind the adapter does not take
    ASSERT_TRUE(sdk::standInWaitDelivered(30000));
    ASSERT_TRUE(seen.waitCount(seen.orders, 1));
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ((std::vector<std::string>{"600000", "000001"}), seen.ticks);
    EXPECT_EQ((std::vector<std::string>{"000300"}), seen.indices);
    EXPECT_EQ((std::vector<std::string>{"000001", "000002"}), seen.trades);
    EXPECT_DOUBLE_EQ(12.34, value(seen.tickRecords[0].m_lastPrice));
    EXPECT_EQ(0, std::memcmp(seen.tickRecords[0].m_source, "TDF\0", 4));
}

TEST_F(AdapterTDFTest, SnapshotsOffAndAShortSubscriptionForwardNothingOfTheirs)
{
    {
        auto& a = create("SH;SZ|1;2|0");
        Seen seen;
        seen.attach(a);
        a.start();
        ASSERT_TRUE(eventually([&] { return a.markets().size() == 2; }));
        push(TDF_MSG_DATA_MARKET, std::vector<TDF_MARKET_DATA>{tick("600000.SH", 1)});
        push(TDF_MSG_DATA_ORDER, std::vector<TDF_ORDER>{item<TDF_ORDER>("600000.SH")});
        ASSERT_TRUE(seen.waitCount(seen.orders, 1));
        EXPECT_TRUE(seen.ticks.empty());
    }
    adapter.reset();
    sdk::standInReset();
    auto& b = create("SH|1");
    Seen seen;
    seen.attach(b);
    b.start();
    ASSERT_TRUE(eventually([&] { return b.status() == 2; }));
    push(TDF_MSG_DATA_ORDER, std::vector<TDF_ORDER>{item<TDF_ORDER>("600000.SH")});
    ASSERT_TRUE(sdk::standInWaitDelivered(30000));
    EXPECT_EQ(0u, seen.total());
    EXPECT_NE(std::string::npos, sdk::standInCalls().at(0).find("markets= flags=0"));
}

TEST_F(AdapterTDFTest, RefusedLoginFailedOpensAndABadAddress)
{
    sdk::standInSetLogin("tdfuser", "other");
    sdk::standInFailOpens(2, 7);
    auto& a = create("SZ|1|1", "", "no-scheme-here");
    a.start();
    ASSERT_TRUE(eventually([] { return sdk::standInCounts().openHandles == 1; }));
    ASSERT_TRUE(sdk::standInWaitDelivered(30000));
    EXPECT_EQ(0, a.status());
    const auto calls = sdk::standInCalls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_NE(std::string::npos, calls[2].find("ip= port= user=tdfuser")) << calls[2];
    a.stop();
    EXPECT_EQ("TDF_Close", sdk::standInCalls().back());
    // A stopped adapter opens again on start.
    sdk::standInSetLogin("", "");
    a.start();
    ASSERT_TRUE(eventually([&] { return a.status() == 2; }));
}

TEST_F(AdapterTDFTest, StopDuringAHangingOpenReturnsAndTheLateHandleIsClosed)
{
    sdk::standInHoldOpens(true);
    auto& a = create("SH|1|1");
    a.start();
    ASSERT_TRUE(eventually([] { return sdk::standInOpensWaiting() == 1; }));
    EXPECT_EQ(0, a.stop());
    EXPECT_EQ(0, a.status());
    sdk::standInHoldOpens(false);
    ASSERT_TRUE(eventually([] {
        const auto calls = sdk::standInCalls();
        return !calls.empty() && calls.back() == "TDF_Close";
    }));
    EXPECT_EQ(0, a.status()); // the late login belongs to a stopped run
    EXPECT_TRUE(a.markets().empty());
}

TEST_F(AdapterTDFTest, MarketCloseAfterHalfPastTwoRemovesMarketsThenStops)
{
    auto& a = create("SH;SZ|1|1");
    int32_t clockTime = 142959999;
    std::mutex clockMutex;
    a.setLocalClock([&](int32_t& date, int32_t& time) {
        std::lock_guard<std::mutex> lock(clockMutex);
        date = 20261217;
        time = clockTime;
    });
    a.start();
    ASSERT_TRUE(eventually([&] { return a.markets().size() == 2; }));
    pushClose("SH");
    ASSERT_TRUE(sdk::standInWaitDelivered(30000));
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        clockTime = 143000001;
    }
    EXPECT_EQ(2u, a.markets().size());
    pushClose("SH");
    ASSERT_TRUE(eventually([&] { return a.markets() == std::set<std::string>{"SZ"}; }));
    EXPECT_EQ(2, a.status());
    pushClose("SZ");
    ASSERT_TRUE(eventually([&] { return a.status() == 0; }));
    EXPECT_EQ("TDF_Close", sdk::standInCalls().back());
    EXPECT_EQ(0, sdk::standInCounts().openHandles);
}

TEST_F(AdapterTDFTest, StopWhileTheKitDeliversAndAHundredRestarts)
{
    auto& a = create("SH|1;2|1");
    Seen seen;
    seen.attach(a);
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};
    boost::signals2::scoped_connection guard = a.sigL2Order.connect([&](const L2Order*) {
        if (stopped.load()) ++afterStop;
    });
    std::vector<TDF_ORDER> orders(200, item<TDF_ORDER>("600000.SH"));
    for (int run = 0; run < 100; ++run) {
        stopped = false;
        a.start();
        if (run % 10 == 0) {
            ASSERT_TRUE(eventually([&] { return a.status() == 2; }));
            for (int i = 0; i < 5; ++i) push(TDF_MSG_DATA_ORDER, orders);
        }
        a.stop();
        stopped = true;
    }
    EXPECT_EQ(0, afterStop.load());
    // An open still under way at a stop is closed by its own thread once the kit returns.
    EXPECT_TRUE(eventually([] { return sdk::standInCounts().openHandles == 0; }));
    EXPECT_TRUE(eventually([] { return sdk::standInCounts().runningThreads == 0; }));
}

TEST_F(AdapterTDFTest, RecordedTicksReplayIntoTheSameRecords)
{
    char pattern[] = "/tmp/qv_tdf_record_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    auto& a = create("SH;SZ|1|1", folder);
    Seen seen;
    seen.attach(a);
    a.start();
    ASSERT_TRUE(eventually([&] { return a.markets().size() == 2; }));
    auto first = tick("600000.SH", 123400);
    first.nTime = 93000000;
    first.iVolume = 5000000000LL;
    first.iTurnover = 61700;
    auto second = tick("000001.SZ", 99000);
    second.nTime = 93000200;
    push(TDF_MSG_DATA_MARKET, std::vector<TDF_MARKET_DATA>{first, second});
    ASSERT_TRUE(seen.waitCount(seen.ticks, 2));
    const std::string tickPath = a.recordPath("_StockTick_");
    a.stop(); // writes what is queued
    a.start();
    ASSERT_TRUE(eventually([&] { return a.status() == 2; }));
    a.stop();

    std::ifstream in(tickPath);
    std::string line;
    int heads = 0, lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        if (line.compare(0, 13, "exchange_time") == 0) ++heads;
    }
    EXPECT_EQ(1, heads); // a restart on the same day adds no second head line
    EXPECT_EQ(3, lines);

    // The day's folder name is the recorded date; the clock says a later day.
    const std::string day = tickPath.substr(folder.size() + 1, 8);
    a.setLocalClock([&](int32_t& date, int32_t& time) {
        date = std::atoi(day.c_str()) + 1;
        time = 100000000;
    });
    std::vector<L2Tick> recorded;
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        recorded = seen.tickRecords;
        seen.tickRecords.clear();
        seen.ticks.clear();
    }
    // The replay opens the file of this host under the recordFile folder.
    a.replayDate(std::atoi(day.c_str()), 1.0);
    ASSERT_TRUE(seen.waitCount(seen.ticks, 2));
    std::lock_guard<std::mutex> lock(seen.mutex);
    for (int i = 0; i < 2; ++i) {
        const L2Tick& want = recorded[i];
        const L2Tick& got = seen.tickRecords[i];
        EXPECT_EQ(value(want.m_instrumentKey.m_exchangeID), value(got.m_instrumentKey.m_exchangeID));
        EXPECT_STREQ(want.m_instrumentKey.m_instrumentID, got.m_instrumentKey.m_instrumentID);
        EXPECT_EQ(value(want.m_updateTime), value(got.m_updateTime));
        EXPECT_DOUBLE_EQ(value(want.m_lastPrice), value(got.m_lastPrice));
        EXPECT_DOUBLE_EQ(value(want.m_preClosePrice), value(got.m_preClosePrice));
        EXPECT_EQ(value(want.m_tradeVolume), value(got.m_tradeVolume));
        EXPECT_DOUBLE_EQ(value(want.m_tradeMoney), value(got.m_tradeMoney));
        EXPECT_DOUBLE_EQ(value(want.m_bidLevels[0].m_price), value(got.m_bidLevels[0].m_price));
        EXPECT_EQ(value(want.m_bidLevels[0].m_volume), value(got.m_bidLevels[0].m_volume));
    }
    std::system(("rm -rf " + folder).c_str());
}

TEST_F(AdapterTDFTest, ReplayRefusesMissingFutureAndTooEarlyDays)
{
    char pattern[] = "/tmp/qv_tdf_replay_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::system(("mkdir -p " + folder + "/20261217").c_str());
    auto& a = create("SH|1|1", folder);
    Seen seen;
    seen.attach(a);
    struct Case {
        int date;
        int32_t time;
    };
    // Each is refused before any file is read, so a written file would not be played either.
    std::ofstream(folder + "/20261217/20261217_StockTick_TDFLV2@" + QV::AdapterDll::RecorderClock::hostName() + ".txt")
        << "2026-12-17 09:30:00.120000,a,b,TDF,SESH,600000,1,1,1,1,1\n";
    for (const auto& c : {Case{20261216, 160000000}, Case{20261218, 160000000}, Case{20261217, 150259999}}) {
        a.setLocalClock([c](int32_t& date, int32_t& time) {
            date = 20261217;
            time = c.time;
        });
        a.replayDate(c.date, 1.0);
    }
    a.setLocalClock([](int32_t& date, int32_t& time) {
        date = 20261217;
        time = 150300000;
    });
    a.replayDate(20261217, 1.0);
    ASSERT_TRUE(seen.waitCount(seen.ticks, 1));
    EXPECT_EQ(1u, seen.ticks.size());
    std::system(("rm -rf " + folder).c_str());
}

#ifdef QV_HOST_PROGRAM
TEST(AdapterTDFHostExample, ShowsTheScenarioInTheHostsConsole)
{
    char pattern[] = "/tmp/qv_tdf_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::system(("cp " QV_EXAMPLE_DIR "/qvhost.xml " QV_EXAMPLE_DIR "/tdf-scenario.txt " + folder).c_str());
    ::setenv("QV_TDF_SCENARIO", (folder + "/tdf-scenario.txt").c_str(), 1);
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("tdf started")) << host.output();
        EXPECT_TRUE(host.waitFor("l2trade SSE.600000")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    ::unsetenv("QV_TDF_SCENARIO");
    std::system(("rm -rf " + folder).c_str());
}
#endif

TEST_F(AdapterTDFTest, AReceiverMayStopTheAdapterFromTheKitsThread)
{
    auto& a = create("SH|1|1");
    std::atomic<int> raised{0};
    boost::signals2::scoped_connection link = a.sigL2Order.connect([&](const L2Order*) {
        if (++raised == 1) a.stop();
    });
    a.start();
    ASSERT_TRUE(eventually([&] { return a.status() == 2; }));
    push(TDF_MSG_DATA_ORDER, std::vector<TDF_ORDER>(3, item<TDF_ORDER>("600000.SH")));
    ASSERT_TRUE(eventually([&] { return a.status() == 0 && sdk::standInCounts().runningThreads == 0; }));
    EXPECT_EQ(1, raised.load()); // the rest of the message belongs to the stopped run
    a.start();
    ASSERT_TRUE(eventually([&] { return a.status() == 2; }));
}
