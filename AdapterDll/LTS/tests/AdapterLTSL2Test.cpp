// The LTS level-2 adapter made by the factory and driven through the level-2 kit's stand-in:
// login (accepted, refused, never answered), subscriptions at every login, records of every
// kind with the trading window and the raw tick files, link loss, stops while the kit calls
// back and from a receiver, restarts without leaks, and the example in the host.
#include "AdapterLTSL2_Quote.h"

#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/HostProcess.h>
#include <QV/sdk/lts/L2StandIn.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;
namespace kit = QV::sdk::ltsl2;

namespace {

template <typename T>
T l2Value(T v)
{
    return v;
}

bool l2Eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

InstrumentKey l2Key(Exchange exchange, const char* code)
{
    InstrumentKey k{};
    k.m_exchangeID = exchange;
    std::strncpy(k.m_instrumentID, code, sizeof k.m_instrumentID - 1);
    return k;
}

template <std::size_t N>
void l2Put(char (&to)[N], const std::string& text)
{
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N));
}

_LTS_::CSecurityFtdcL2MarketDataField l2Snapshot(const char* exchange, const char* code, const char* time, double last)
{
    _LTS_::CSecurityFtdcL2MarketDataField d{};
    l2Put(d.TradingDay, "20261217");
    l2Put(d.TimeStamp, time);
    l2Put(d.ExchangeID, exchange);
    l2Put(d.InstrumentID, code);
    d.LastPrice = last;
    d.BidPrice[0] = last - 0.01;
    d.BidVolume[0] = 300;
    return d;
}

_LTS_::CSecurityFtdcL2IndexField l2Index(const char* exchange, const char* code, double last)
{
    _LTS_::CSecurityFtdcL2IndexField d{};
    l2Put(d.TradingDay, "20261217");
    l2Put(d.TimeStamp, "10:00:00");
    l2Put(d.ExchangeID, exchange);
    l2Put(d.InstrumentID, code);
    d.LastIndex = last;
    return d;
}

_LTS_::CSecurityFtdcL2OrderField l2Order(const char* code, int index)
{
    _LTS_::CSecurityFtdcL2OrderField d{};
    l2Put(d.OrderTime, "10:00:01");
    l2Put(d.ExchangeID, "SZE");
    l2Put(d.InstrumentID, code);
    d.OrderIndex = index;
    d.Price = 12.5;
    d.Volume = 400;
    l2Put(d.OrderKind, "2");
    l2Put(d.FunctionCode, "B");
    return d;
}

_LTS_::CSecurityFtdcL2TradeField l2Trade(const char* code, int index, const char* time = "10:00:02")
{
    _LTS_::CSecurityFtdcL2TradeField d{};
    l2Put(d.TradeTime, time);
    l2Put(d.ExchangeID, "SSE");
    l2Put(d.InstrumentID, code);
    d.TradeIndex = index;
    d.BuyIndex = index + 1;
    d.SellIndex = index;
    d.Price = 10.5;
    d.Volume = 200;
    return d;
}

template <typename T>
int l2Push(kit::Kind kind, const std::vector<T>& records, bool force = false)
{
    return kit::standInPush(kind, records.data(), static_cast<int>(records.size()), force);
}

std::size_t l2Count(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

std::size_t l2Lines(const std::string& path)
{
    std::ifstream in(path);
    std::size_t n = 0;
    std::string line;
    while (std::getline(in, line)) ++n;
    return n;
}

struct L2Seen {
    std::mutex mutex;
    std::vector<L2Tick> ticks;
    std::vector<L2Index> indexes;
    std::vector<L2Order> orders;
    std::vector<L2Trade> trades;
    std::vector<boost::signals2::scoped_connection> links;

    void attach(QuoteAdapter& a)
    {
        links.emplace_back(a.sigL2Tick.connect([this](const L2Tick* r) { add(ticks, *r); }));
        links.emplace_back(a.sigL2Index.connect([this](const L2Index* r) { add(indexes, *r); }));
        links.emplace_back(a.sigL2Order.connect([this](const L2Order* r) { add(orders, *r); }));
        links.emplace_back(a.sigL2Trade.connect([this](const L2Trade* r) { add(trades, *r); }));
    }
    template <typename T>
    void add(std::vector<T>& to, const T& r)
    {
        std::lock_guard<std::mutex> lock(mutex);
        to.push_back(r);
    }
    template <typename T>
    std::size_t size(const std::vector<T>& of)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return of.size();
    }
};

// 2026-12-16 17:30 UTC is 2026-12-17 01:30 in Beijing: the lists and files carry the Beijing day.
constexpr int64_t kUtcNow = 1797442200LL * 1000000;

class AdapterLTSL2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::standInReset();
        dir = std::filesystem::temp_directory_path() /
              ("lts-l2-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "lists");
    }
    void TearDown() override
    {
        adapter.reset();
        EXPECT_TRUE(l2Eventually([] { return kit::standInCounts().runningThreads == 0; }));
        const auto counts = kit::standInCounts();
        EXPECT_EQ(0, counts.liveApis);
        EXPECT_EQ(0, counts.violations);
        kit::standInHoldCallbacks(false);
        std::filesystem::remove_all(dir);
    }

    static std::string settings(const std::string& type, const std::string& recordFile)
    {
        return "<item key=\"dll\" value=\"QV_Adapter_LTS.dll\"/><item key=\"type\" value=\"" + type +
               "\"/><item key=\"quoteAddrs\" value=\" tcp://10.0.0.1:7001 ;;tcp://10.0.0.2:7002\"/>"
               "<item key=\"brokerID\" value=\"2011\"/><item key=\"userID\" value=\"l2user\"/>"
               "<item key=\"passwordQ\" value=\"s3cret\"/><item key=\"quoteExchanges\" value=\"SSE,SZSE,HKEX\"/>"
               "<item key=\"source\" value=\"LTSL2\"/><item key=\"recordFile\" value=\"" + recordFile + "\"/>";
    }

    boost::shared_ptr<QuoteAdapter> make(const std::string& type, const std::string& recordFile = "")
    {
        const std::string xml = "<configure><adapters><item key=\"realMD\" value=\"ltsl2\"/><item key=\"pluginDir\" value=\"" +
                                std::string(QV_PLUGIN_DIR) + "\"/><ltsl2>" + settings(type, recordFile) +
                                "</ltsl2></adapters></configure>";
        EXPECT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
        return factory.createQuoteAdapter("ltsl2");
    }

    AdapterLTSL2_Quote& create(const std::string& recordFile = "")
    {
        adapter = make("LTSL2", recordFile);
        auto* a = dynamic_cast<AdapterLTSL2_Quote*>(adapter.get());
        EXPECT_TRUE(a);
        a->setUtcClock([] { return kUtcNow; });
        a->setLocalClock([](int32_t& date, int32_t& time) {
            date = 20261217;
            time = 100000500;
        });
        a->setListFolder((dir / "lists").string());
        return *a;
    }

    // Started and logged in with one instrument of each kind.
    AdapterLTSL2_Quote& online(const std::string& recordFile = "")
    {
        auto& a = create(recordFile);
        std::map<InstrumentKey, Instrument> instruments;
        auto add = [&](Exchange e, const char* code, int type) {
            Instrument i{};
            i.m_instrumentKey = l2Key(e, code);
            i.m_insType = type;
            instruments[i.m_instrumentKey] = i;
        };
        add(Exchange::SSE, "600000", 1);
        add(Exchange::SSE, "000001", 4);
        add(Exchange::SZSE, "000002", 1);
        a.setInstruments(instruments);
        EXPECT_EQ(0, a.start());
        EXPECT_TRUE(l2Eventually([&] { return a.status() == 2; }));
        EXPECT_TRUE(l2Eventually([] { return kit::standInSubscriptions().size() == 4; }));
        return a;
    }

    std::filesystem::path dir;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    boost::shared_ptr<QuoteAdapter> adapter;
};

} // namespace

TEST_F(AdapterLTSL2Test, TheTypeSettingChoosesTheAdapterExactly)
{
    EXPECT_TRUE(dynamic_cast<AdapterLTSL2_Quote*>(make("LTSL2").get()));
    EXPECT_FALSE(make("ltsl2"));
    EXPECT_FALSE(make("LTSL2 "));
    EXPECT_EQ(0, kit::standInCounts().liveApis); // nothing of the kit is made before start
}

TEST_F(AdapterLTSL2Test, LogsInWithItsSettingsAndSubscribesEachKeyOnceAtLogin)
{
    auto& a = create();
    // Asked before the login: remembered, refused for now.
    EXPECT_EQ(-1, a.subscribeMD(l2Key(Exchange::SZSE, "000002")));
    EXPECT_EQ(-1, a.subscribeIndex(l2Key(Exchange::SZSE, "399001")));
    EXPECT_EQ(-1, a.subscribeL2OrderAndTrade());
    std::map<InstrumentKey, Instrument> instruments;
    for (auto [exchange, code, type] : {std::make_tuple(Exchange::SSE, "600000", 1), std::make_tuple(Exchange::SSE, "000001", 4),
                                        std::make_tuple(Exchange::SZSE, "000002", 1), std::make_tuple(Exchange::SSE, "510050", 5),
                                        std::make_tuple(Exchange::SSE, "10000001", 0x20001),
                                        std::make_tuple(Exchange::CFFEX, "IF2612", 0x10004)}) {
        Instrument i{};
        i.m_instrumentKey = l2Key(exchange, code);
        i.m_insType = type;
        instruments[i.m_instrumentKey] = i;
    }
    a.setInstruments(instruments);
    // A list file is present, but the instruments take precedence.
    std::ofstream(dir / "lists" / "cpxx1217.txt") << "600999 list\n";
    ASSERT_EQ(0, a.start());
    EXPECT_EQ(-1, a.start());
    ASSERT_TRUE(l2Eventually([&] { return a.status() == 2; }));
    ASSERT_TRUE(l2Eventually([] { return l2Count(kit::standInCalls(), "SubscribeL2OrderAndTrade") == 1; }));

    const auto calls = kit::standInCalls();
    const std::vector<std::string> head = {"Create multicast=0", "RegisterSpi set", "RegisterFront tcp://10.0.0.1:7001",
                                           "RegisterFront tcp://10.0.0.2:7002", "Init",
                                           "ReqUserLogin broker=2011 user=l2user password=s3cret id=0"};
    ASSERT_GE(calls.size(), head.size());
    EXPECT_EQ(head, std::vector<std::string>(calls.begin(), calls.begin() + head.size()));
    for (const char* call : {"SubscribeL2MarketData SSE 600000", "SubscribeL2MarketData SZE 000002",
                             "SubscribeL2MarketData SSE 510050", "SubscribeL2MarketData SSE 10000001",
                             "SubscribeL2Index SSE 000001", "SubscribeL2Index SSE 510050", "SubscribeL2Index SZE 399001"})
        EXPECT_EQ(1u, l2Count(calls, call)) << call;
    for (const auto& call : calls) {
        EXPECT_EQ(std::string::npos, call.find("600999")) << call;
        EXPECT_EQ(std::string::npos, call.find("IF2612")) << call;
    }
    for (const auto& entry : a.report()) EXPECT_EQ(std::string::npos, entry.second.find("s3cret"));
}

TEST_F(AdapterLTSL2Test, OperationResultsFollowTheExchangesAndTheLogin)
{
    auto& a = online();
    EXPECT_EQ(-1, a.subscribeMD(l2Key(Exchange::CFFEX, "IF2612")));  // not served
    EXPECT_EQ(-1, a.subscribeMD(l2Key(Exchange::HKEX, "00700")));    // served, but no name towards the kit
    EXPECT_EQ(0, a.subscribeMD(l2Key(Exchange::SZSE, "000333")));
    EXPECT_EQ("3", a.report()["subscribedMD"]); // the two refused keys are not remembered
    EXPECT_EQ(0, a.unsubscribeMD(l2Key(Exchange::SZSE, "000333")));
    EXPECT_EQ(0, a.unsubscribeIndex(l2Key(Exchange::SSE, "000001")));
    const auto subscriptions = kit::standInSubscriptions();
    EXPECT_EQ(0, std::count(subscriptions.begin(), subscriptions.end(), "md SZE.000333"));
    EXPECT_EQ(0, std::count(subscriptions.begin(), subscriptions.end(), "index SSE.000001"));
    EXPECT_EQ(0, a.unsubscribeL2OrderAndTrade());
    EXPECT_EQ(0, a.stop());
    EXPECT_EQ(0, a.status());
    EXPECT_EQ(-1, a.subscribeMD(l2Key(Exchange::SZSE, "000333")));
}

TEST_F(AdapterLTSL2Test, ARefusedOrUnansweredLoginSubscribesNothing)
{
    for (auto answer : {kit::LoginAnswer::Refuse, kit::LoginAnswer::Never}) {
        kit::standInReset();
        kit::standInSetLoginAnswer(answer);
        auto& a = create();
        a.subscribeMD(l2Key(Exchange::SSE, "600000"));
        ASSERT_EQ(0, a.start());
        ASSERT_TRUE(kit::standInWaitLogins(1, 30000));
        ASSERT_TRUE(kit::standInWaitDelivered(30000));
        EXPECT_EQ(1, a.status());
        EXPECT_TRUE(kit::standInSubscriptions().empty());
        EXPECT_EQ(0, a.stop());
        adapter.reset();
    }
    // Credentials the service does not know are refused the same way.
    kit::standInReset();
    kit::standInSetLogin("l2user", "other");
    auto& a = create();
    ASSERT_EQ(0, a.start());
    ASSERT_TRUE(kit::standInWaitLogins(1, 30000));
    ASSERT_TRUE(kit::standInWaitDelivered(30000));
    EXPECT_EQ(1, a.status());
}

TEST_F(AdapterLTSL2Test, WithoutInstrumentsTheDaysListFilesAreSubscribed)
{
    const auto lists = dir / "lists";
    std::ofstream(lists / "cpxx1217.txt") << "600000 PUFA\n600001\n600004 BAIYUN\n";
    // No Shanghai index list today; the Shenzhen lists are still read after it.
    std::ofstream(lists / "securities_20261217.xml")
        << "<Securities><Security><SecurityID>000002</SecurityID></Security></Securities>";
    std::ofstream(lists / "indexinfo_20261217.xml") << "<Securities><Security><SecurityID>399001"; // cut short
    std::ofstream(lists / "cpxx1216.txt") << "600999 yesterday\n";
    auto& a = create();
    a.subscribeMD(l2Key(Exchange::SSE, "600000")); // also in the list: subscribed once
    a.subscribeMD(l2Key(Exchange::SZSE, "000003"));
    ASSERT_EQ(0, a.start());
    ASSERT_TRUE(l2Eventually([] { return l2Count(kit::standInCalls(), "SubscribeL2OrderAndTrade") == 1; }));
    auto subscriptions = kit::standInSubscriptions();
    std::sort(subscriptions.begin(), subscriptions.end());
    const std::vector<std::string> want = {"md SSE.600000", "md SSE.600004", "md SZE.000002", "md SZE.000003",
                                           "orderAndTrade"};
    EXPECT_EQ(want, subscriptions);
    EXPECT_EQ(1u, l2Count(kit::standInCalls(), "SubscribeL2MarketData SSE 600000"));
}

TEST_F(AdapterLTSL2Test, RecordsOfEveryKindInTheWindowAreRaisedAndAllAreRecorded)
{
    auto& a = online(dir.string());
    L2Seen seen;
    seen.attach(a);
    EXPECT_EQ(1, l2Push(kit::Kind::MarketData,
                        std::vector<_LTS_::CSecurityFtdcL2MarketDataField>{
                            l2Snapshot("SSE", "600000", "09:14:57", 10.1), // before the window: recorded only
                            l2Snapshot("SSE", "600000", "09:14:58", 10.2), l2Snapshot("SZE", "000002", "15:05:00", 10.3),
                            l2Snapshot("SZE", "000002", "15:05:01", 10.4), // after it
                            l2Snapshot("SZE", "000099", "10:00:00", 10.5)}));          // not subscribed: not delivered
    l2Push(kit::Kind::Index, std::vector<_LTS_::CSecurityFtdcL2IndexField>{l2Index("SSE", "000001", 3001.5)});
    l2Push(kit::Kind::Order, std::vector<_LTS_::CSecurityFtdcL2OrderField>{l2Order("000002", 1), l2Order("000002", 2)});
    l2Push(kit::Kind::Trade, std::vector<_LTS_::CSecurityFtdcL2TradeField>{l2Trade("600000", 7), l2Trade("600000", 8)});
    // An exchange text the adapter does not know, sent whatever was subscribed.
    auto odd = l2Trade("600000", 9);
    l2Put(odd.ExchangeID, "SZ");
    l2Push(kit::Kind::Trade, std::vector<_LTS_::CSecurityFtdcL2TradeField>{odd}, true);
    ASSERT_TRUE(kit::standInWaitDelivered(30000));
    ASSERT_TRUE(l2Eventually([&] { return a.pending() == 0; }));
    ASSERT_TRUE(l2Eventually([&] { return seen.size(seen.trades) == 2 && seen.size(seen.ticks) == 2; }));
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        EXPECT_EQ(91458000, l2Value(seen.ticks[0].m_updateTime));
        EXPECT_EQ(150500000, l2Value(seen.ticks[1].m_updateTime));
        EXPECT_EQ(Exchange::SZSE, l2Value(seen.ticks[1].m_instrumentKey.m_exchangeID));
        EXPECT_EQ(0, std::memcmp(seen.ticks[1].m_source, "LTSL2", 6));
        EXPECT_EQ(100000500, l2Value(seen.ticks[1].m_adapterTime));
        ASSERT_EQ(1u, seen.indexes.size());
        EXPECT_DOUBLE_EQ(3001.5, l2Value(seen.indexes[0].m_lastPrice));
        ASSERT_EQ(2u, seen.orders.size());
        EXPECT_EQ(1, l2Value(seen.orders[0].m_orderIndex)); // each kind in order
        EXPECT_EQ(2, l2Value(seen.orders[1].m_orderIndex));
        EXPECT_EQ(7, l2Value(seen.trades[0].m_tradeIndex));
        EXPECT_STREQ("B", seen.trades[0].m_tradeBSFlag);
        EXPECT_DOUBLE_EQ(2100.0, l2Value(seen.trades[0].m_tradeMoney));
    }
    auto report = a.report();
    EXPECT_EQ("2", report["L2Tick.outsideWindow"]);
    EXPECT_EQ("1", report["L2Trade.dropped"]);
    const auto& recorder = a.recorder();
    const std::string tickFile = recorder.path("_StockTick_");
    EXPECT_NE(std::string::npos, tickFile.find("/20261217/20261217_StockTick_LTSLV2@"));
    a.stop(); // writes what is queued
    EXPECT_EQ(5u, l2Lines(tickFile)); // the head and four ticks, the two outside the window included
    EXPECT_EQ(5u, l2Lines(recorder.path("_StockOrder_")));
    EXPECT_EQ(2u, l2Lines(recorder.path("_StockIndexTick_")));
    EXPECT_EQ(3u, l2Lines(recorder.path("_StockCommission_")));
    EXPECT_EQ(3u, l2Lines(recorder.path("_StockTransaction_")));
}

TEST_F(AdapterLTSL2Test, AfterALostLinkItLogsInAgainAndSubscribesEveryKeyOnce)
{
    auto& a = online();
    EXPECT_EQ(0, a.subscribeMD(l2Key(Exchange::SZSE, "000333")));
    const std::size_t before = kit::standInCalls().size();
    kit::standInDropLink();
    ASSERT_TRUE(kit::standInWaitLogins(2, 30000));
    ASSERT_TRUE(l2Eventually([] { return kit::standInSubscriptions().size() == 5; }));
    EXPECT_EQ(2, a.status());
    const auto calls = kit::standInCalls();
    const std::vector<std::string> again(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end());
    for (const char* call : {"SubscribeL2MarketData SSE 600000", "SubscribeL2MarketData SZE 000002",
                             "SubscribeL2MarketData SZE 000333", "SubscribeL2Index SSE 000001", "SubscribeL2OrderAndTrade"})
        EXPECT_EQ(1u, l2Count(again, call)) << call;
    L2Seen seen;
    seen.attach(a);
    l2Push(kit::Kind::Trade, std::vector<_LTS_::CSecurityFtdcL2TradeField>{l2Trade("600000", 1)});
    ASSERT_TRUE(l2Eventually([&] { return seen.size(seen.trades) == 1; }));
}

TEST_F(AdapterLTSL2Test, StopWhileTheLoginAnswerIsBeingHandledDoesNotDeadlock)
{
    auto& a = create();
    a.subscribeMD(l2Key(Exchange::SSE, "600000"));
    kit::standInHoldCallbacks(true);
    ASSERT_EQ(0, a.start());
    ASSERT_TRUE(kit::standInWaitHeld(1, 30000)); // front connected
    kit::standInPassHeld(1);
    ASSERT_TRUE(kit::standInWaitHeld(2, 30000)); // the login answer, already on its way into the adapter
    auto stopped = std::async(std::launch::async, [&] { return a.stop(); });
    ASSERT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::seconds(30)));
    EXPECT_EQ(0, stopped.get());
    EXPECT_EQ(0, a.status());
    const auto calls = kit::standInCalls();
    EXPECT_EQ("Release", calls.back()); // the late answer subscribed nothing
    EXPECT_EQ(0u, l2Count(calls, "SubscribeL2MarketData SSE 600000"));
}

TEST_F(AdapterLTSL2Test, AReceiverMayStopTheAdapterAndNoRecordFollowsTheStop)
{
    auto& a = online();
    std::atomic<int> raised{0};
    boost::signals2::scoped_connection link = a.sigL2Trade.connect([&](const L2Trade*) {
        if (++raised == 1) a.stop();
    });
    std::vector<_LTS_::CSecurityFtdcL2TradeField> trades;
    for (int i = 0; i < 50; ++i) trades.push_back(l2Trade("600000", i));
    l2Push(kit::Kind::Trade, trades);
    ASSERT_TRUE(l2Eventually([&] { return a.status() == 0 && a.pending() == 0; }));
    EXPECT_EQ(1, raised.load());
    EXPECT_EQ(0, kit::standInCounts().liveApis);
    link.disconnect();

    // A stop from the host returns once no record of its run is being raised.
    ASSERT_EQ(0, a.start());
    ASSERT_TRUE(l2Eventually([&] { return a.status() == 2; }));
    std::atomic<int> counted{0};
    boost::signals2::scoped_connection counter = a.sigL2Trade.connect([&](const L2Trade*) { ++counted; });
    l2Push(kit::Kind::Trade, trades);
    ASSERT_TRUE(l2Eventually([&] { return counted.load() > 0; }));
    a.stop();
    const int atStop = counted.load();
    a.start(); // queued records of the stopped run are dropped, not raised in the new one
    ASSERT_TRUE(l2Eventually([&] { return a.status() == 2 && a.pending() == 0; }));
    EXPECT_EQ(atStop, counted.load());
}

TEST_F(AdapterLTSL2Test, AHundredStartsAndStopsLeaveNoThreadsObjectsOrSubscriptions)
{
    auto& a = create();
    std::vector<_LTS_::CSecurityFtdcL2TradeField> trades(20, l2Trade("600000", 1));
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(0, a.start());
        if (i % 10 == 0) {
            ASSERT_TRUE(l2Eventually([&] { return a.status() == 2; }));
            l2Push(kit::Kind::Trade, trades);
        }
        ASSERT_EQ(0, a.stop());
    }
    EXPECT_TRUE(l2Eventually([&] { return a.pending() == 0; }));
    const auto counts = kit::standInCounts();
    EXPECT_EQ(0, counts.liveApis);
    EXPECT_EQ(0, counts.runningThreads);
    EXPECT_EQ(100u, l2Count(kit::standInCalls(), "Release"));
}

#ifdef QV_HOST_PROGRAM
TEST(AdapterLTSL2HostExample, PlaysTheScenarioInTheHost)
{
    char pattern[] = "/tmp/qv_ltsl2_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::system(("cp " QV_EXAMPLE_DIR "/ltsl2-scenario.txt " + folder).c_str());
    // The example's level-2 adapter alone: the level-1 ones need a quote hub.
    std::ifstream example(QV_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    for (const std::string& from : {std::string("value=\"ltsquote,ltsl2\""), std::string("value=\"ltsinfo\"")}) {
        const auto at = xml.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        xml.replace(at, from.size(), from == "value=\"ltsinfo\"" ? "value=\"\"" : "value=\"ltsl2\"");
    }
    std::ofstream(folder + "/qvhost.xml") << xml;
    // Today's Shanghai list, as scripts/run-host.sh writes it.
    const std::string day = QV::AdapterDll::RecorderClock::beijingDay(QV::AdapterDll::RecorderClock::nowMicroseconds());
    std::ofstream(folder + "/cpxx" + day.substr(4) + ".txt") << "600000 PUFA\n";
    ::setenv("QV_LTSL2_SCENARIO", (folder + "/ltsl2-scenario.txt").c_str(), 1);
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("ltsl2 started")) << host.output();
        EXPECT_TRUE(host.waitFor("l2trade SSE.600000")) << host.output();
        EXPECT_TRUE(host.waitFor("l2tick SSE.600000")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    ::unsetenv("QV_LTSL2_SCENARIO");
    std::system(("rm -rf " + folder).c_str());
}
#endif
