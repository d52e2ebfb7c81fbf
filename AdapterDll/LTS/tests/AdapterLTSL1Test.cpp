// The LTS level-1 adapter made by the factory, end to end over L1FeedLts against the loopback
// level-1 hub: login, subscriptions remembered and replayed, both exchanges' snapshots, link
// loss, stop while answers arrive; and the snapshot conversion's table of cases.
#include "AdapterLTSL1_Quote.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/L1Hub.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;
using QV::Testing::L1Hub;

namespace {

template <typename T>
T byValue(T v)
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

InstrumentKey key(Exchange exchange, const char* code)
{
    InstrumentKey k{};
    k.m_exchangeID = exchange;
    std::strncpy(k.m_instrumentID, code, sizeof k.m_instrumentID - 1);
    return k;
}

L1Hub::Quote quote(const std::string& code, double last, double volume)
{
    L1Hub::Quote q;
    q.code = code;
    q.preClose = last - 0.1;
    q.open = last - 0.05;
    q.high = last + 0.2;
    q.low = last - 0.2;
    q.last = last;
    q.volume = volume;
    q.turnover = volume * last;
    for (int k = 0; k < 5; ++k) {
        q.bid[k] = last - 0.01 * (k + 1);
        q.ask[k] = last + 0.01 * (k + 1);
        q.bidVolume[k] = 100 * (k + 1);
        q.askVolume[k] = 300 * (k + 1);
    }
    return q;
}

struct Ticks {
    std::mutex mutex;
    std::vector<L1Tick> all;
    boost::signals2::scoped_connection link;
    void attach(QuoteAdapter& a)
    {
        link = a.sigL1Tick.connect([this](const L1Tick* t) {
            std::lock_guard<std::mutex> lock(mutex);
            all.push_back(*t);
        });
    }
    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return all.size();
    }
    L1Tick at(std::size_t i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return all.at(i);
    }
};

class AdapterLTSL1Test : public ::testing::Test {
protected:
    boost::shared_ptr<QuoteAdapter> create(const std::string& type, const std::string& exchanges = "SSE,SZSE")
    {
        const std::string xml = "<configure><adapters><item key=\"realMD\" value=\"lts\"/><item key=\"pluginDir\" value=\"" +
                                std::string(QV_PLUGIN_DIR) +
                                "\"/><lts><item key=\"dll\" value=\"QV_Adapter_LTS.dll\"/><item key=\"type\" value=\"" + type +
                                "\"/><item key=\"quoteAddrs\" value=\" " + hub.address() +
                                " ;\"/><item key=\"brokerID\" value=\"2011\"/><item key=\"userID\" value=\"u1\"/>"
                                "<item key=\"passwordQ\" value=\"pw\"/><item key=\"source\" value=\"LTSL1\"/>"
                                "<item key=\"quoteExchanges\" value=\"" + exchanges + "\"/></lts></adapters></configure>";
        EXPECT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
        return factory.createQuoteAdapter("lts");
    }
    static int statusOf(QuoteAdapter& a) { return dynamic_cast<AdapterLTSL1_Quote&>(a).status(); }

    L1Hub hub;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
};

} // namespace

TEST_F(AdapterLTSL1Test, FactoryTypeIsExact)
{
    EXPECT_TRUE(create("LTSL1"));
    for (const char* type : {"ltsl1", "LTSL1 ", "LTS"}) EXPECT_FALSE(create(type)) << type;
}

TEST_F(AdapterLTSL1Test, SubscriptionsBeforeLoginAreReplayedAndBothExchangesDeliver)
{
    auto a = create("LTSL1", "SSE,SZSE");
    ASSERT_TRUE(a);
    Ticks ticks;
    ticks.attach(*a);
    EXPECT_EQ(-1, a->subscribeMD(key(Exchange::SZSE, "000001")));  // remembered, not yet sent
    EXPECT_EQ(-1, a->subscribeIndex(key(Exchange::SZSE, "000001"))); // the same code once
    EXPECT_EQ(-1, a->subscribeMD(key(Exchange::SSE, "600000")));
    EXPECT_EQ(-1, a->subscribeMD(key(Exchange::SHFE, "cu2701"))); // not an LTS exchange
    ASSERT_EQ(0, a->start());
    EXPECT_EQ(-1, a->start());
    ASSERT_TRUE(eventually([&] { return statusOf(*a) == 2; }));
    ASSERT_TRUE(hub.waitFor([&] { return hub.subscriptions().size() >= 2; }));
    auto subs = hub.subscriptions();
    ASSERT_EQ(2u, subs.size());
    EXPECT_EQ("600000", subs[0].code);
    EXPECT_EQ("000001", subs[1].code);

    hub.sendPackage(L1Hub::package(L1Hub::SzBinary, L1Hub::szStream({L1Hub::sz300111(quote("000001", 12.5, 4200), 20261217093015120LL)})));
    ASSERT_TRUE(eventually([&] { return ticks.size() == 1; }));
    L1Tick t = ticks.at(0);
    EXPECT_EQ(Exchange::SZSE, byValue(t.m_instrumentKey.m_exchangeID));
    EXPECT_STREQ("000001", t.m_instrumentKey.m_instrumentID);
    EXPECT_DOUBLE_EQ(12.5, byValue(t.m_lastPrice));
    EXPECT_EQ(4200, byValue(t.m_volume));
    EXPECT_EQ(93015120, byValue(t.m_updateTime));
    EXPECT_EQ(0, std::memcmp(t.m_source, "LTSL1\0", 6));

    // Shanghai snapshots that were subscribed are delivered too.
    hub.sendPackage(L1Hub::package(L1Hub::Show2003, L1Hub::show2003("093016", "20261217", {quote("600000", 8.8, 100)})));
    ASSERT_TRUE(eventually([&] { return ticks.size() == 2; }));
    EXPECT_EQ(Exchange::SSE, byValue(ticks.at(1).m_instrumentKey.m_exchangeID));

    // A later subscription goes out at once; a lost link keeps the keys for the next login.
    EXPECT_EQ(0, a->subscribeMD(key(Exchange::SZSE, "000002")));
    hub.dropClients();
    ASSERT_TRUE(eventually([&] { return statusOf(*a) == 2 && hub.logins() == 2; }));
    ASSERT_TRUE(hub.waitFor([&] {
        int sz = 0;
        for (const auto& s : hub.subscriptions())
            if (s.code == "000002") ++sz;
        return sz >= 2;
    }));
    EXPECT_EQ(0, a->stop());
    EXPECT_EQ(0, statusOf(*a));
}

TEST_F(AdapterLTSL1Test, ExchangesOutsideTheSettingAreRefused)
{
    auto a = create("LTSL1", "SZSE");
    ASSERT_EQ(0, a->start());
    ASSERT_TRUE(eventually([&] { return statusOf(*a) == 2; }));
    EXPECT_EQ(-1, a->subscribeMD(key(Exchange::SSE, "600000")));
    EXPECT_EQ(0, a->subscribeMD(key(Exchange::SZSE, "000001")));
    a->stop();
}

TEST_F(AdapterLTSL1Test, StopWhileLoginAnswersArriveAndRestarts)
{
    auto a = create("LTSL1");
    a->subscribeMD(key(Exchange::SZSE, "000001"));
    for (int run = 0; run < 30; ++run) {
        ASSERT_EQ(0, a->start());
        if (run % 3 == 0) {
            ASSERT_TRUE(eventually([&] { return statusOf(*a) == 2; }));
        }
        EXPECT_EQ(0, a->stop());
        EXPECT_EQ(0, statusOf(*a));
    }
    ASSERT_EQ(0, a->start());
    ASSERT_TRUE(eventually([&] { return statusOf(*a) == 2; }));
}

TEST(LtsL1Conversion, FieldsMarkersAndExchangeTexts)
{
    AdapterParams params;
    params.m_source = "LTSSOURCE";
    AdapterLTSL1_Quote adapter(params);
    CSecurityFtdcDepthMarketDataField d;
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.TradingDay, "20261217");
    std::memset(d.InstrumentID, '9', sizeof d.InstrumentID); // no terminator
    std::strcpy(d.UpdateTime, "14:56:59");
    d.UpdateMillisec = 500;
    d.LastPrice = 10.25;
    d.OpenPrice = std::numeric_limits<double>::max(); // the invalid marker
    d.Volume = 1e19;                                   // beyond int64: saturates
    d.BidVolume1 = 1234.9;
    struct Case {
        const char* exchange;
        bool accepted;
        Exchange want;
    };
    for (const auto& c : {Case{"SZE", true, Exchange::SZSE}, Case{"SSE", true, Exchange::SSE}, Case{"HKE", false, Exchange::NA},
                          Case{"sze", false, Exchange::NA}}) {
        std::strcpy(d.ExchangeID, c.exchange);
        L1Tick t;
        ASSERT_EQ(c.accepted, adapter.OriginInfoToL1Tick(t, d)) << c.exchange;
        if (!c.accepted) continue;
        EXPECT_EQ(c.want, byValue(t.m_instrumentKey.m_exchangeID));
        EXPECT_EQ(31u, std::strlen(t.m_instrumentKey.m_instrumentID));
        EXPECT_EQ(MsgType::L1Tick, byValue(t.m_type));
        EXPECT_EQ(361, byValue(t.m_length));
        EXPECT_EQ(0, std::memcmp(t.m_source, "LTSSOURC", 8));
        EXPECT_EQ(20261217, byValue(t.m_tradingDay));
        EXPECT_EQ(145659500, byValue(t.m_updateTime));
        EXPECT_DOUBLE_EQ(10.25, byValue(t.m_lastPrice));
        EXPECT_DOUBLE_EQ(0.0, byValue(t.m_openPrice));
        EXPECT_EQ(std::numeric_limits<int64_t>::max(), byValue(t.m_volume));
        EXPECT_EQ(1234, byValue(t.m_bidVolume[0]));
    }
}

#ifdef QV_HOST_PROGRAM
TEST(AdapterLTSHostExample, ListsInstrumentsAndShowsTicks)
{
    L1Hub hub;
    char pattern[] = "/tmp/qv_lts_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    ASSERT_NE(std::string::npos, xml.find("127.0.0.1:19301"));
    for (auto at = xml.find("127.0.0.1:19301"); at != std::string::npos; at = xml.find("127.0.0.1:19301"))
        xml.replace(at, 15, "127.0.0.1:" + std::to_string(hub.port()));
    std::ofstream(folder + "/qvhost.xml") << xml;
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("ltsinfo started")) << host.output();
        ASSERT_TRUE(host.waitFor("ltsquote started")) << host.output();
        EXPECT_TRUE(host.send("subscribe ltsquote SZSE.000001"));
        ASSERT_TRUE(hub.waitFor([&] {
            for (const auto& s : hub.subscriptions())
                if (s.code == "000001") return true;
            return false;
        })) << host.output();
        hub.sendPackage(L1Hub::package(L1Hub::SzBinary, L1Hub::szStream({L1Hub::sz300111(quote("000001", 12.5, 4200), 20261217093015120LL)})));
        EXPECT_TRUE(host.waitFor("tick SZSE.000001")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    std::system(("rm -rf " + folder).c_str());
}
#endif
