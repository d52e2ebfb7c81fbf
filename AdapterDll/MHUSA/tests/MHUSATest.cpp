// The US stock feed adapter: framing, message conversions (with an injected local clock)
// and the adapter against the loopback US feed.
#include "AdapterMHUSA_Quote.h"
#include "MHUSAClient.h"
#include "MHUSAConverter.h"
#include "MHUSARecorder.h"
#include "UsFeedFramer.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/UsFeedServer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;
using QV::Testing::UsFeedServer;

namespace {
// A clock a test sets: local date and time.
struct FakeClock {
    int32_t date = 20240102;
    int32_t time = 170000000;
    MHUSAConverter::Clock clock()
    {
        return [this](int32_t& d, int32_t& t) {
            d = date;
            t = time;
        };
    }
};

std::string bodyOf(const std::string& frame) { return frame.substr(3); }
} // namespace

TEST(UsFeedFramer, SplitJoinedAndBrokenFrames)
{
    const std::string a = UsFeedServer::frame(7, "first");
    const std::string b = UsFeedServer::frame(10, "second body");
    const std::string stream = a + b;
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        UsFeedFramer f;
        std::vector<std::string> got;
        uint8_t type = 0;
        std::string body;
        f.append(stream.data(), cut);
        while (f.pop(type, body) == UsFeedFramer::Result::Frame) got.push_back(std::to_string(type) + body);
        f.append(stream.data() + cut, stream.size() - cut);
        while (f.pop(type, body) == UsFeedFramer::Result::Frame) got.push_back(std::to_string(type) + body);
        EXPECT_EQ((std::vector<std::string>{"7first", "10second body"}), got) << cut;
    }
    const std::pair<std::string, UsFeedFramer::Result> cases[] = {
        {std::string("\x02\x00\x07", 3), UsFeedFramer::Result::Broken},   // below the head
        {std::string("\x00\x00\x07", 3), UsFeedFramer::Result::Broken},   // zero: no endless loop
        {std::string("\x09\x00\x07xy", 5), UsFeedFramer::Result::NeedMore}, // cut frame waits
    };
    for (const auto& c : cases) {
        UsFeedFramer f;
        f.append(c.first.data(), c.first.size());
        uint8_t type;
        std::string body;
        EXPECT_EQ(c.second, f.pop(type, body));
    }
    UsFeedFramer small(16);
    const std::string big = UsFeedServer::frame(7, std::string(17, 'x'));
    small.append(big.data(), big.size());
    uint8_t type;
    std::string body;
    EXPECT_EQ(UsFeedFramer::Result::Broken, small.pop(type, body)); // above the cap
}

TEST(MHUSAConverter, FieldsExchangesAndSessions)
{
    EXPECT_EQ("AAPL", MHUSAConverter::extractField("{\"symbol\":\"AAPL\",\"x\":\"1\"}", "symbol"));
    EXPECT_EQ("", MHUSAConverter::extractField("{\"symbol\":\"AAPL", "symbol")); // no closing quote
    EXPECT_EQ("", MHUSAConverter::extractField("{\"symbol\"", "symbol"));
    EXPECT_EQ("", MHUSAConverter::extractField("{}", "symbol"));
    struct Case {
        const char *foreign, *market;
        bool used;
        int exchange;
    };
    const Case cases[] = {{"", "XNAS", true, 9},  {"ARCX", "XNAS", true, 10}, {"XNYS", "", true, 10},
                          {"BATS", "", true, 11}, {"OTHER", "", true, 0},     {"", "FINN", false, 0}};
    for (const auto& c : cases) {
        int32_t ex = -1;
        EXPECT_EQ(c.used, MHUSAConverter::exchangeOf(c.foreign, c.market, ex)) << c.foreign << c.market;
        if (c.used) {
            EXPECT_EQ(c.exchange, ex);
        }
    }
    FakeClock clock;
    MHUSAConverter conv("MHUSA", clock.clock());
    clock.date = 20240101;
    clock.time = 115959999;
    EXPECT_TRUE(conv.isCurrentSession(2023, 12, 31)); // yesterday before noon, across the year
    clock.time = 120000000;
    EXPECT_FALSE(conv.isCurrentSession(2023, 12, 31));
    EXPECT_TRUE(conv.isCurrentSession(2024, 1, 1));
    EXPECT_FALSE(conv.isCurrentSession(2024, 13, 1));
    EXPECT_FALSE(conv.isCurrentSession(2023, 2, 29));
}

TEST(MHUSAConverter, CodeListQuotesAndTrades)
{
    FakeClock clock;
    MHUSAConverter conv("MHUSA", clock.clock());
    conv.setEodCloses({{"IBM", 10.5}});
    InstrumentStatus status;
    bool line = false;
    clock.time = 35959999; // before 04:00: a status is raised
    EXPECT_TRUE(conv.handleCodeList(bodyOf(UsFeedServer::codeList("AAPL", "", "XNAS")), status, line));
    EXPECT_TRUE(line);
    EXPECT_EQ(Exchange::NASDAQ, status.m_instrumentKey.m_exchangeID);
    EXPECT_EQ(TradingStatus::Continuous, status.m_status);
    EXPECT_FALSE(conv.handleCodeList(bodyOf(UsFeedServer::codeList("AAPL", "", "XNAS")), status, line));
    EXPECT_FALSE(line); // a repeated message is new to nobody
    clock.time = 40000000;
    EXPECT_FALSE(conv.handleCodeList(bodyOf(UsFeedServer::codeList("IBM", "XNYS", "XNAS")), status, line));
    EXPECT_FALSE(conv.handleCodeList(bodyOf(UsFeedServer::codeList("FCODE", "", "FINN")), status, line));
    EXPECT_EQ(2u, conv.codeCount()); // the FINN code without a market id makes no state

    L1Tick t;
    EXPECT_FALSE(conv.parseToL1Tick(bodyOf(UsFeedServer::quote("AAPL", "XNAS", 20240102, 93000000, 0, 1, 10, "0")), t));
    EXPECT_FALSE(conv.parseToL1Tick(bodyOf(UsFeedServer::quote("NOPE", "XNAS", 20240102, 93000000, 1, 1)), t));
    ASSERT_TRUE(conv.parseToL1Tick(bodyOf(UsFeedServer::quote("AAPL", "XNAS", 20240102, 93000000, 101, 500, 11)), t));
    double v = t.m_preClosePrice;
    EXPECT_EQ(11.0, v);
    v = t.m_preSettlementPrice;
    EXPECT_EQ(1.0, v); // the previous close came from the feed
    EXPECT_EQ('1', t.m_tradingPhase);
    // The same update time again for a NASDAQ code: nothing.
    EXPECT_FALSE(conv.parseToL1Tick(bodyOf(UsFeedServer::quote("AAPL", "XNAS", 20240102, 93000000, 102, 600, 11)), t));
    // End-of-day previous close wins over the message's.
    ASSERT_TRUE(conv.parseToL1Tick(bodyOf(UsFeedServer::quote("IBM", "XNAS", 20240102, 93000000, 101, 500, 99)), t));
    v = t.m_preClosePrice;
    EXPECT_EQ(10.5, v);

    // Trades of 100 at 10.0 and 300 at 11.0 average 10.75; the next quote's turnover is
    // volume x average, and the raised tick carries none of the state's running sums.
    L2Trade r;
    ASSERT_TRUE(conv.parseToL2Trade(bodyOf(UsFeedServer::trade("AAPL", 20240102, 93000100, 1, 10.0, 100)), r));
    ASSERT_TRUE(conv.parseToL2Trade(bodyOf(UsFeedServer::trade("AAPL", 20240102, 93000200, 2, 11.0, 300)), r));
    EXPECT_EQ('N', r.m_tradeBSFlag[0]);
    EXPECT_EQ('1', r.m_functionCode[0]);
    ASSERT_TRUE(conv.parseToL1Tick(bodyOf(UsFeedServer::quote("AAPL", "XNAS", 20240102, 93000300, 102, 1000, 11)), t));
    v = t.m_turnover;
    EXPECT_DOUBLE_EQ(10750.0, v);
    const double sums[3] = {t.m_upperLimitPrice, t.m_lowerLimitPrice, static_cast<double>(t.m_openInterest)};
    EXPECT_EQ(0.0, sums[0]);
    EXPECT_EQ(0.0, sums[1]);
    EXPECT_EQ(0.0, sums[2]);
    // A trade of a day that is not current: nothing.
    EXPECT_FALSE(conv.parseToL2Trade(bodyOf(UsFeedServer::trade("AAPL", 20231230, 93000100, 3, 10.0, 100)), r));
}

TEST(MHUSAConverter, FMarketTicksCarryNoMarkers)
{
    FakeClock clock;
    MHUSAConverter conv("MHUSA", clock.clock());
    InstrumentStatus status;
    bool line;
    conv.handleCodeList(bodyOf(UsFeedServer::codeList("FX1", "OTHER", "FINN")), status, line);
    L1Tick t;
    ASSERT_TRUE(conv.parseToL1Tick(bodyOf(UsFeedServer::quote("FX1", "FINN", 20240102, 93000000, 5, 10, 4)), t));
    int64_t marker = t.m_askVolume[1];
    EXPECT_EQ(0, marker); // the open marker stays in the state
    // The same time again for an F-market code still yields a record.
    EXPECT_TRUE(conv.parseToL1Tick(bodyOf(UsFeedServer::quote("FX1", "FINN", 20240102, 93000000, 5, 10, 4)), t));
    marker = t.m_askVolume[1];
    EXPECT_EQ(0, marker);
}

namespace {
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    void add(std::string e)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(e));
        changed.notify_all();
    }
    bool wait(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return events.size() >= n; });
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
};
} // namespace

TEST(AdapterMHUSA, FromTheFactoryAgainstTheFeedWithALostLinkAndARestart)
{
    UsFeedServer feed;
    QV::Base::Common::XmlConfig config;
    const std::string xml = "<configure><adapters><item key=\"realMD\" value=\"us,bad\"/><item key=\"pluginDir\" value=\"" +
                            std::string(QV_PLUGIN_DIR) + "\"/><us><item key=\"dll\" value=\"QV_Adapter_MHUSA.dll\"/>"
                            "<item key=\"source\" value=\"MHUSA\"/><item key=\"quoteAddrs\" value=\"" + feed.address() +
                            "\"/></us><bad><item key=\"dll\" value=\"QV_Adapter_MHUSA.dll\"/>"
                            "<item key=\"source\" value=\"mhusa\"/></bad></adapters></configure>";
    ASSERT_EQ(0, config.loadText(xml));
    AdapterFactory factory;
    factory.loadConfig(config);
    EXPECT_FALSE(factory.createQuoteAdapter("bad")); // the source names the adapter exactly
    auto adapter = factory.createQuoteAdapter("us");
    ASSERT_TRUE(adapter);
    const auto report = adapter->report();
    EXPECT_EQ(3u, report.size());
    EXPECT_EQ("0", report.at("last L2Tick update time"));
    Seen seen;
    adapter->sigL1Tick.connect([&](const L1Tick* t) { seen.add(std::string("tick ") + t->m_instrumentKey.m_instrumentID); });
    adapter->sigL2Trade.connect([&](const L2Trade* t) { seen.add(std::string("trade ") + t->m_instrumentKey.m_instrumentID); });
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const int day = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(feed.waitFor([&] { return feed.acceptedConnections() >= run; }));
        ASSERT_TRUE(feed.waitFor([&] { return feed.heartbeats() >= run; })); // the client's own heartbeat
        const std::string data = UsFeedServer::codeList("AAPL", "", "XNAS") + UsFeedServer::frame(9, "") +
                                 UsFeedServer::quote("AAPL", "XNAS", day, 93000000 + run, 101, 500, 11) +
                                 UsFeedServer::trade("AAPL", day, 93000000, run, 101, 100);
        ASSERT_TRUE(feed.sendSplit(data, 7)); // frames split across receptions, heads included
        ASSERT_TRUE(seen.wait(2u * run));
        adapter->stop();
    }
    EXPECT_EQ((std::vector<std::string>{"tick AAPL", "trade AAPL", "tick AAPL", "trade AAPL"}), seen.all());
}

TEST(MHUSARecorder, LinesFilesAndHeads)
{
    L1Tick t{};
    t.m_type = MsgType::L1Tick;
    std::memcpy(t.m_source, "MHUSA", 5);
    t.m_instrumentKey.m_exchangeID = Exchange::NYSE;
    std::strcpy(t.m_instrumentKey.m_instrumentID, "IBM");
    t.m_tradingDay = 20240102;
    t.m_updateTime = 93000120;
    t.m_lastPrice = 101;
    t.m_bidPrice[0] = 100.5;
    const std::string now = "2024-01-03 10:11:12.123456";
    std::string line = MHUSARecorder::l1TickText(t, now);
    EXPECT_EQ(0u, line.find("2024-01-02 09:30:00.120000," + now + "," + now + ",MHUSA,NYSE,IBM,"));
    EXPECT_EQ(60, std::count(line.begin(), line.end(), ','));
    L2Trade r{};
    r.m_instrumentKey.m_exchangeID = Exchange::NASDAQ;
    std::strcpy(r.m_instrumentKey.m_instrumentID, "AAPL");
    r.m_updateTime = 93000000;
    r.m_tradeIndex = 7;
    r.m_tradePrice = 10;
    r.m_tradeVolume = 100;
    r.m_tradeBSFlag[0] = 'N';
    line = MHUSARecorder::l2TradeText(r, now);
    EXPECT_EQ("2024-01-03 09:30:00.000000," + now + "," + now + ",,NASDAQ,AAPL,,,,,7,,10.000000,100,,N\n", line);

    char pattern[] = "/tmp/qv_mhusa_rec_XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    for (int run = 0; run < 2; ++run) {
        MHUSARecorder rec;
        ASSERT_TRUE(rec.open(root, 20240102, 75959999)); // before 08:00: the day before
        rec.codeListLine("{\"symbol\":\"IBM\"}");
        rec.tickLine(t);
        rec.close();
        std::ifstream codes(rec.path("_CodeList@"));
        EXPECT_NE(std::string::npos, rec.path("_CodeList@").find("/20240101/20240101_CodeList@_MHUSA_"));
        int n = 0;
        for (std::string l; std::getline(codes, l);) ++n;
        EXPECT_EQ(run + 1, n); // appended, never emptied
        std::ifstream ticks(rec.path("_L1Tick@"));
        int heads = 0;
        for (std::string l; std::getline(ticks, l);) heads += l.rfind("exchange_time", 0) == 0;
        EXPECT_EQ(1, heads);
    }
    std::filesystem::remove_all(root);
}

TEST(AdapterMHUSA, BrokenLengthDropsTheConnectionAndItComesBack)
{
    UsFeedServer feed;
    AdapterParams p;
    p.m_source = "MHUSA";
    p.m_quoteAddrs = feed.address();
    AdapterMHUSA_Quote adapter(p);
    adapter.setReconnectDelay(std::chrono::milliseconds(20));
    ASSERT_EQ(0, adapter.start());
    ASSERT_TRUE(feed.waitFor([&] { return feed.acceptedConnections() >= 1; }));
    ASSERT_TRUE(feed.send(std::string("\x01\x00\x07", 3)));
    ASSERT_TRUE(feed.waitFor([&] { return feed.acceptedConnections() >= 2; }));
    EXPECT_EQ(1u, adapter.client()->brokenStreams());
    adapter.stop();
}

#ifdef QV_HOST_PROGRAM
TEST(AdapterMHUSAHostExample, ShowsRecordsInTheHostsConsole)
{
    UsFeedServer feed;
    char pattern[] = "/tmp/qv_mhusa_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    for (auto at = xml.find("127.0.0.1:19301"); at != std::string::npos; at = xml.find("127.0.0.1:19301"))
        xml.replace(at, 15, "127.0.0.1:" + std::to_string(feed.port()));
    // The index listener on a port of the system's choosing: tests run side by side.
    for (auto at = xml.find("127.0.0.1:19302"); at != std::string::npos; at = xml.find("127.0.0.1:19302"))
        xml.replace(at, 15, "127.0.0.1:0");
    std::ofstream(folder + "/qvhost.xml") << xml;
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("mhusa started")) << host.output();
        ASSERT_TRUE(feed.waitFor([&] { return feed.acceptedConnections() >= 1; }));
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        const int day = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
        feed.send(UsFeedServer::codeList("AAPL", "", "XNAS") + UsFeedServer::quote("AAPL", "XNAS", day, 93000000, 101, 500));
        EXPECT_TRUE(host.waitFor("[mhusa] tick NASDAQ.AAPL")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    std::filesystem::remove_all(folder);
}
#endif
