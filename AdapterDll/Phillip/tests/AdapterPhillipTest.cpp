// The Phillip adapter made by the factory and driven through the kit's stand-in: the list,
// the subscription, ticks and trades, the raw data file, retries, link loss, and stops from
// the host and from the kit's thread.
#include "Impl.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/HostProcess.h>
#include <QV/sdk/phillip/PMPStandIn.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;
namespace sdk = QV::sdk::phillip;

namespace {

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

constexpr int64_t kNow = 20260105093000123LL; // Beijing 2026-01-05 09:30:00.123
const char kTopic700[] = "\\RealTime\\PFeeder\\700";

std::size_t countOf(const std::vector<std::string>& calls, const std::string& prefix)
{
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; });
}

struct Seen {
    std::mutex mutex;
    std::vector<L2Tick> ticks;
    std::vector<L2Trade> trades;
    std::vector<boost::signals2::scoped_connection> links;

    void attach(QuoteAdapter& a)
    {
        links.emplace_back(a.sigL2Tick.connect([this](const L2Tick* r) {
            std::lock_guard<std::mutex> lock(mutex);
            ticks.push_back(*r);
        }));
        links.emplace_back(a.sigL2Trade.connect([this](const L2Trade* r) {
            std::lock_guard<std::mutex> lock(mutex);
            trades.push_back(*r);
        }));
    }
};

class AdapterPhillipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sdk::standInReset();
        dir = std::filesystem::temp_directory_path() /
              ("phillip-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "list.txt") << "700, 20260105 , x\n5,20000101,y\n bad,line\n,,\n388,20260105,z\n";
    }
    void TearDown() override
    {
        adapter.reset();
        EXPECT_TRUE(eventually([] { return sdk::standInCounts().runningThreads == 0; }));
        const auto counts = sdk::standInCounts();
        EXPECT_EQ(0, counts.liveObjects);
        EXPECT_EQ(0, counts.violations);
        std::filesystem::remove_all(dir);
    }

    Impl& create(const std::string& addrs = "tcp://a:1;tcp://b:2", const std::string& recordFile = "")
    {
        const std::string record = recordFile.empty() ? (dir.string() + "/") : recordFile;
        const std::string xml =
            "<configure><adapters><item key=\"realMD\" value=\"phillip\"/><item key=\"pluginDir\" value=\"" +
            std::string(QV_PLUGIN_DIR) +
            "\"/><phillip><item key=\"dll\" value=\"QV_Adapter_Phillip.dll\"/><item key=\"quoteAddrs\" value=\"" + addrs +
            "\"/><item key=\"userID\" value=\"pmpuser\"/><item key=\"passwordQ\" value=\"s3cret\"/>"
            "<item key=\"subSource\" value=\"PHILLIPHK\"/><item key=\"reserved\" value=\"" + (dir / "list.txt").string() +
            "\"/><item key=\"recordFile\" value=\"" + record + "\"/></phillip></adapters></configure>";
        EXPECT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
        adapter = factory.createQuoteAdapter("phillip");
        auto* impl = dynamic_cast<Impl*>(adapter.get());
        EXPECT_TRUE(impl);
        impl->setClock([] { return kNow; });
        impl->setRetryDelay(std::chrono::milliseconds(5));
        return *impl;
    }

    static sdk::Item item(const char* topic, std::vector<sdk::Field> fields)
    {
        sdk::Item i;
        i.topic = topic;
        i.fields = std::move(fields);
        return i;
    }

    std::filesystem::path dir;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    boost::shared_ptr<QuoteAdapter> adapter;
};

} // namespace

TEST_F(AdapterPhillipTest, SubscribesTodaysInstrumentsRaisesTicksAndTradesAndRecordsEveryMessage)
{
    auto& a = create();
    Seen seen;
    seen.attach(a);
    EXPECT_EQ(3u, a.listSize());
    ASSERT_EQ(0, a.start());
    EXPECT_EQ(2, a.status());
    ASSERT_TRUE(sdk::standInWaitOpens(1, 30000));
    ASSERT_TRUE(eventually([] { return countOf(sdk::standInCalls(), "SubmitRequest") == 1; }));

    const auto calls = sdk::standInCalls();
    const std::vector<std::string> expected = {
        "PMPDllCreateClient 1",
        "Initialize",
        "OpenParam",
        "Open type=1 address=a:1 user=pmpuser password=s3cret",
        std::string("AddSubscribeRequest \\RealTime\\PFeeder\\388 1 ") + Impl::fieldList(),
        std::string("AddSubscribeRequest \\RealTime\\PFeeder\\700 1 ") + Impl::fieldList(),
        "SubmitRequest",
    };
    EXPECT_EQ(expected, calls);
    EXPECT_EQ(std::string::npos, std::string(Impl::fieldList()).find(' '));
    EXPECT_EQ(132, std::count(Impl::fieldList(), Impl::fieldList() + std::strlen(Impl::fieldList()), 'P'));

    sdk::Item other;
    other.format = 1;
    other.topic = kTopic700;
    ASSERT_TRUE(sdk::standInPush({item(kTopic700, {{"P27", "200"}, {"P5", "3.5"}, {"P5", "-"}, {"P400", "3.49"}, {"P170", "1.5K"}}),
                                  item("\\RealTime\\PFeeder\\9999", {{"P5", "1"}}), other}));
    ASSERT_TRUE(sdk::standInPush({item(kTopic700, {{"P23", "3.6"}})}));
    ASSERT_TRUE(sdk::standInWaitDelivered(30000));

    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        ASSERT_EQ(2u, seen.ticks.size());
        const L2Tick& t = seen.ticks[0];
        EXPECT_STREQ("00700", t.m_instrumentKey.m_instrumentID);
        EXPECT_EQ(Exchange::HKEX, value(t.m_instrumentKey.m_exchangeID));
        EXPECT_EQ(0, std::memcmp(t.m_source, "PHILLIP\0", 8));
        EXPECT_EQ(20260105, value(t.m_tradingDay));
        EXPECT_EQ(20260105, value(t.m_adapterDate));
        EXPECT_EQ(93000123, value(t.m_adapterTime));
        EXPECT_EQ(93000123, value(t.m_updateTime));
        EXPECT_EQ('-', t.m_tradingPhase);
        EXPECT_DOUBLE_EQ(3.5, value(t.m_lastPrice));
        EXPECT_NEAR(3.45, value(t.m_bidLevels[4].m_price), 1e-9);
        EXPECT_EQ(1500, value(seen.ticks[0].m_bidLevels[0].m_volume));
        // The second update changes only its own field.
        EXPECT_DOUBLE_EQ(3.6, value(seen.ticks[1].m_lastPrice));
        EXPECT_DOUBLE_EQ(3.5, value(seen.ticks[1].m_closePrice));
        ASSERT_EQ(1u, seen.trades.size()); // the second item carried no trade volume
        EXPECT_DOUBLE_EQ(3.5, value(seen.trades[0].m_tradePrice));
        EXPECT_EQ(200, value(seen.trades[0].m_tradeVolume));
        EXPECT_EQ(MsgType::L2Trade, value(seen.trades[0].m_type));
        EXPECT_EQ(114, value(seen.trades[0].m_length));
        EXPECT_STREQ("00700", seen.trades[0].m_instrumentKey.m_instrumentID);
    }
    const std::string path = a.rawDataPath();
    EXPECT_EQ(dir.string() + "/20260105/20260105_RawData_PHILLIP.txt", path);
    EXPECT_EQ(0, a.stop());
    EXPECT_EQ(0, a.status());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ("msg_begin:20260105093000123\nfields_begin:\\RealTime\\PFeeder\\700\nP27,200\nP5,3.5\nP400,3.49\nP170,1.5K\n"
              "fields_end\nfields_begin:\\RealTime\\PFeeder\\9999\nmsg_end\n"
              "msg_begin:20260105093000123\nfields_begin:\\RealTime\\PFeeder\\700\nP23,3.6\nfields_end\nmsg_end\n",
              text.str());
    const auto after = sdk::standInCalls();
    EXPECT_EQ((std::vector<std::string>{"Close", "Terminate"}), std::vector<std::string>(after.end() - 2, after.end()));
}

TEST_F(AdapterPhillipTest, RecordedTextOfManyMessagesIsWrittenWholeAndInOrder)
{
    // Enough text that the writer takes it in several blocks, some while more arrives.
    auto& a = create();
    ASSERT_EQ(0, a.start());
    ASSERT_TRUE(sdk::standInWaitOpens(1, 30000));
    std::string expected;
    for (int m = 0; m < 600; ++m) {
        std::vector<sdk::Field> fields;
        expected += "msg_begin:20260105093000123\nfields_begin:\\RealTime\\PFeeder\\700\n";
        for (int f = 1; f <= 132; ++f) {
            fields.push_back({"P" + std::to_string(f), std::to_string(m) + "." + std::to_string(f)});
            expected += fields.back().id + "," + fields.back().value + "\n";
        }
        expected += "fields_end\nmsg_end\n";
        ASSERT_TRUE(sdk::standInPush({item(kTopic700, std::move(fields))}));
        if (m % 150 == 0) {
            ASSERT_TRUE(sdk::standInWaitDelivered(30000));
        }
    }
    ASSERT_TRUE(sdk::standInWaitDelivered(30000));
    const std::string path = a.rawDataPath();
    EXPECT_EQ(0, a.stop());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_GT(expected.size(), 512u * 1024);
    EXPECT_TRUE(text.str() == expected) << text.str().size() << " bytes written, " << expected.size() << " expected";
}

TEST_F(AdapterPhillipTest, FailedAttemptsAreRetriedAndALostLinkIsReopened)
{
    auto& a = create("abcdefgh:1");
    Seen seen;
    seen.attach(a);
    sdk::standInFail(sdk::Op::Initialize, 1);
    sdk::standInFail(sdk::Op::Open, 1);
    sdk::standInFail(sdk::Op::Subscribe, 1);
    sdk::standInFail(sdk::Op::Submit, 1);
    ASSERT_EQ(0, a.start());
    // Four failures, each retried, then a connection that holds.
    ASSERT_TRUE(eventually([] { return countOf(sdk::standInCalls(), "SubmitRequest") == 2; }));
    auto calls = sdk::standInCalls();
    EXPECT_EQ(5u, countOf(calls, "PMPDllCreateClient"));
    EXPECT_EQ(4u, countOf(calls, "Open type=1 address=gh:1 "));
    EXPECT_EQ(2u, countOf(calls, "Close"));
    EXPECT_EQ(3u, countOf(calls, "Terminate"));

    ASSERT_TRUE(sdk::standInDropLink(10054));
    ASSERT_TRUE(sdk::standInWaitOpens(4, 30000));
    ASSERT_TRUE(eventually([] { return countOf(sdk::standInCalls(), "SubmitRequest") == 3; }));
    calls = sdk::standInCalls();
    EXPECT_EQ(3u, countOf(calls, "Close"));
    ASSERT_TRUE(sdk::standInPush({item(kTopic700, {{"P5", "1"}})}));
    ASSERT_TRUE(sdk::standInWaitDelivered(30000));
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ(1u, seen.ticks.size());
}

TEST_F(AdapterPhillipTest, StopWhileARetryWaitsStartsNothingMore)
{
    auto& a = create();
    a.setRetryDelay(std::chrono::hours(1));
    sdk::standInFail(sdk::Op::Open, -1);
    ASSERT_EQ(0, a.start());
    ASSERT_TRUE(eventually([] { return countOf(sdk::standInCalls(), "Open ") == 1; }));
    EXPECT_EQ(0, a.stop());
    EXPECT_EQ(0, a.stop());
    EXPECT_EQ(1u, countOf(sdk::standInCalls(), "Open "));
}

TEST_F(AdapterPhillipTest, StopFromAReceiverOnTheKitThreadEndsTheMessage)
{
    auto& a = create();
    int trades = 0;
    int ticks = 0;
    auto t = a.sigL2Tick.connect([&](const L2Tick*) {
        ++ticks;
        a.stop();
    });
    auto d = a.sigL2Trade.connect([&](const L2Trade*) { ++trades; });
    ASSERT_EQ(0, a.start());
    ASSERT_TRUE(eventually([] { return countOf(sdk::standInCalls(), "SubmitRequest") == 1; }));
    ASSERT_TRUE(sdk::standInPush({item(kTopic700, {{"P27", "5"}, {"P5", "2"}}), item(kTopic700, {{"P5", "3"}})}));
    ASSERT_TRUE(eventually([&] { return a.status() == 0; }));
    ASSERT_TRUE(sdk::standInWaitDelivered(30000));
    EXPECT_EQ(1, ticks);
    EXPECT_EQ(0, trades);
    EXPECT_FALSE(sdk::standInPush({item(kTopic700, {{"P5", "4"}})}));
}

TEST_F(AdapterPhillipTest, StartsAgainAfterStopManyTimes)
{
    auto& a = create();
    Seen seen;
    seen.attach(a);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(0, a.start());
        if (i % 2) {
            ASSERT_TRUE(sdk::standInWaitOpens(i / 2 + 1, 30000));
        }
        ASSERT_EQ(0, a.stop());
    }
    const std::size_t submitted = countOf(sdk::standInCalls(), "SubmitRequest");
    ASSERT_EQ(0, a.start());
    ASSERT_TRUE(eventually([&] { return countOf(sdk::standInCalls(), "SubmitRequest") > submitted; }));
    ASSERT_TRUE(sdk::standInPush({item(kTopic700, {{"P5", "1"}})}));
    ASSERT_TRUE(sdk::standInWaitDelivered(30000));
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ(1u, seen.ticks.size());
}

TEST_F(AdapterPhillipTest, SettingsThatCannotWorkFailTheStart)
{
    {
        auto& a = create(" ; ");
        EXPECT_EQ(-1, a.start());
        EXPECT_EQ(0, a.status());
    }
    {
        std::ofstream(dir / "plain") << "x";
        auto& a = create("tcp://a:1", (dir / "plain").string() + "/");
        EXPECT_EQ(-1, a.start());
        EXPECT_EQ(0, a.status());
    }
    EXPECT_TRUE(sdk::standInCalls().empty());
}

TEST_F(AdapterPhillipTest, AnotherDayFollowsOnlyItsOwnEntries)
{
    auto& a = create();
    a.setClock([] { return 20000101100000000LL; });
    Seen seen;
    seen.attach(a);
    ASSERT_EQ(0, a.start());
    ASSERT_TRUE(eventually([] { return countOf(sdk::standInCalls(), "SubmitRequest") == 1; }));
    const auto calls = sdk::standInCalls();
    ASSERT_EQ(1u, countOf(calls, "AddSubscribeRequest"));
    EXPECT_EQ(1u, countOf(calls, "AddSubscribeRequest \\RealTime\\PFeeder\\5 1"));
    ASSERT_TRUE(sdk::standInPush({item("\\RealTime\\PFeeder\\5", {{"P5", "1"}}), item(kTopic700, {{"P5", "1"}})}));
    ASSERT_TRUE(sdk::standInWaitDelivered(30000));
    std::lock_guard<std::mutex> lock(seen.mutex);
    ASSERT_EQ(1u, seen.ticks.size());
    EXPECT_STREQ("00005", seen.ticks[0].m_instrumentKey.m_instrumentID);
}

#ifdef QV_HOST_PROGRAM
// A process that ends with a client still open (a host that never stops its adapter) ends:
// the kit ends its delivery thread before its shared state goes.
TEST_F(AdapterPhillipTest, ProcessEndsWithAClientStillOpen)
{
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        AdapterParams params;
        params.m_adapterID = "phillip";
        params.m_quoteAddrs = "tcp://a:1";
        params.m_userID = "pmpuser";
        params.m_passwordQ = "s3cret";
        params.m_subSource = "PHILLIPHK";
        params.m_reserved = (dir / "list.txt").string();
        params.m_recordFile = dir.string() + "/";
        auto* impl = new Impl(params); // never stopped, never deleted
        impl->setClock([] { return kNow; });
        if (impl->start() != 0 || !sdk::standInWaitOpens(1, 30000) || !sdk::standInWaitDelivered(30000)) ::_exit(2);
        // The delivery thread goes back to waiting for the next event once the last is
        // delivered; the end of the process should find it there.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::exit(0);
    }
    int status = 0;
    pid_t done = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the process did not end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST(AdapterPhillipHostExample, ShowsTheScenarioInTheHostsConsole)
{
    char pattern[] = "/tmp/qv_phillip_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::system(("cp " QV_EXAMPLE_DIR "/qvhost.xml " QV_EXAMPLE_DIR "/phillip-scenario.txt " + folder).c_str());
    const std::string day = QV::Base::Common::UTC().toBeiJing1().substr(0, 8);
    std::ofstream(folder + "/instruments-" + day + ".csv") << "700," << day << ",Tencent\n5," << day << ",HSBC\n";
    ::setenv("QV_PMP_SCENARIO", (folder + "/phillip-scenario.txt").c_str(), 1);
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("phillip started")) << host.output();
        EXPECT_TRUE(host.waitFor("l2trade HKEX.00005")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    ::unsetenv("QV_PMP_SCENARIO");
    std::system(("rm -rf " + folder).c_str());
}
#endif
