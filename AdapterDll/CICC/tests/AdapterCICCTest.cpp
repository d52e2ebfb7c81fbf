// The adapter against the loopback FIX 4.2 gateway: logon, orders and their reports, cancels,
// queries, a gateway that misbehaves, and the life cycle.
#include "CICCTestSupport.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>

#include <QV/Testing/ProcessCounts.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <memory>
#include <thread>

namespace {

using namespace cicc_test;
using QV::Testing::FixGateway;

using QV::Testing::countEntries;
using QV::Testing::settlesAtMost;

OrderInsert order(const std::string& ref, int exchange, const std::string& code, int volume, double price,
                  Direction d = Direction::Buy, OrderType t = OrderType::Limit)
{
    auto o = zeroed<OrderInsert>();
    setText(o.m_orderLocalRef, ref);
    o.m_instrumentKey.m_exchangeID = static_cast<Exchange>(exchange);
    setText(o.m_instrumentKey.m_instrumentID, code);
    o.m_volume = volume;
    o.m_price = price;
    o.m_direction = d;
    o.m_orderType = t;
    return o;
}

class CICCAdapter : public ::testing::Test {
protected:
    void SetUp() override
    {
        gateway.reset(new FixGateway(settings()));
        ASSERT_TRUE(gateway->start());
    }
    virtual QV::Testing::FixGatewaySettings settings() { return gatewaySettings(); }
    void logon(CICCTiming timing = fastTiming())
    {
        adapter.reset(new AdapterCICC(paramsFor(gateway->port(), dir.path()), timing));
        rec.connect(*adapter);
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(rec.waitFor("login 0 A1"));
        ASSERT_TRUE(adapter->loggedOn());
    }
    TempDir dir;
    std::unique_ptr<FixGateway> gateway;
    Recorder rec;
    std::unique_ptr<AdapterCICC> adapter;
};

TEST_F(CICCAdapter, LogsOnAndReportsAnOrdersRoad)
{
    logon();
    EXPECT_EQ((std::vector<std::string>{"connected", "login 0 A1"}), rec.lines());
    auto o = order("L1", 5, "600000", 300, 10.5);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_TRUE(gateway->waitFor("D", 1));
    const auto d = gateway->received("D")[0];
    EXPECT_EQ("L1", d.field(11));
    EXPECT_EQ("A1", d.field(1));
    EXPECT_EQ("XSSC", d.field(207));
    EXPECT_EQ("CNY", d.field(15));
    EXPECT_EQ("QVTRADE", d.field(115));
    EXPECT_EQ("2", d.field(40));
    ASSERT_TRUE(rec.waitFor("order L1"));
    ASSERT_TRUE(gateway->report("L1", '1', '1', 100));
    ASSERT_TRUE(gateway->report("L1", '2', '2', 200));
    ASSERT_TRUE(rec.waitFor("order L1", 3));
    EXPECT_EQ(2u, rec.with("trade L1").size());
    const auto orders = rec.with("order L1");
    EXPECT_NE(std::string::npos, orders[0].find("status=2"));
    EXPECT_NE(std::string::npos, orders[1].find("status=4 traded=100 remain=200"));
    EXPECT_NE(std::string::npos, orders[2].find("status=6 traded=300"));

    // Hong Kong: neither exchange nor currency travels.
    auto hk = order("L2", 7, "00700", 100, 368.2, Direction::Sell, OrderType::Market);
    ASSERT_EQ(0, adapter->reqOrderInsert(&hk, 2));
    ASSERT_TRUE(gateway->waitFor("D", 2));
    const auto d2 = gateway->received("D")[1];
    EXPECT_EQ("", d2.field(207));
    EXPECT_EQ("", d2.field(15));
    EXPECT_EQ("2", d2.field(54));
    EXPECT_EQ("1", d2.field(40));
}

TEST_F(CICCAdapter, RefusesWhatCannotBeSent)
{
    logon();
    auto bad = order("B1", 5, "600000", 100, 1, Direction::ETFPur);
    EXPECT_EQ(-1, adapter->reqOrderInsert(&bad, 1));
    bad = order("B2", 8, "D05", 100, 1);
    EXPECT_EQ(-1, adapter->reqOrderInsert(&bad, 2));
    bad = order("B3", 5, "600000", 100, 1, Direction::Buy, OrderType::LimitStop);
    EXPECT_EQ(-1, adapter->reqOrderInsert(&bad, 3));
    auto cancel = zeroed<OrderCancel>();
    setText(cancel.m_orderLocalRef, "L1");
    EXPECT_EQ(-1, adapter->reqOrderCancel(&cancel, 4)); // no symbol
    setText(cancel.m_instrumentKey.m_instrumentID, "600000");
    setText(cancel.m_txt, "x");
    EXPECT_EQ(-1, adapter->reqOrderCancel(&cancel, 5)); // no side
    auto funds = zeroed<AccountQryReq>();
    setText(funds.m_userID, "B9");
    EXPECT_EQ(-1, adapter->reqQryTradingAccount(&funds, 6));
    auto pos = zeroed<PositionQryReq>();
    pos.m_queryFlag = 1;
    EXPECT_EQ(-1, adapter->reqQryPosition(&pos, 7));
    pos.m_queryFlag = 0;
    pos.m_instrumentKey.m_exchangeID = static_cast<Exchange>(7);
    EXPECT_EQ(0, adapter->reqQryPosition(&pos, 8));
    ASSERT_TRUE(rec.waitFor("position req=8", 2));
    EXPECT_TRUE(gateway->received("D").empty());
    EXPECT_TRUE(gateway->received("F").empty());
}

TEST_F(CICCAdapter, CancelsAndCancelRejects)
{
    logon();
    auto o = order("C1", 6, "000001", 500, 12);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_TRUE(rec.waitFor("order C1"));
    auto cancel = zeroed<OrderCancel>();
    setText(cancel.m_orderLocalRef, "C1");
    setText(cancel.m_actionLocalRef, "K1");
    setText(cancel.m_instrumentKey.m_instrumentID, "000001");
    setText(cancel.m_txt, "2");
    cancel.m_direction = Direction::Buy;
    ASSERT_EQ(0, adapter->reqOrderCancel(&cancel, 2));
    ASSERT_TRUE(rec.waitFor("order C1", 2));
    EXPECT_NE(std::string::npos, rec.with("order C1")[1].find("status=7"));
    ASSERT_TRUE(gateway->waitFor("F", 1));
    EXPECT_EQ("2", gateway->received("F")[0].field(54)); // the side of m_txt
    setText(cancel.m_orderLocalRef, "nope");
    ASSERT_EQ(0, adapter->reqOrderCancel(&cancel, 3));
    ASSERT_TRUE(rec.waitFor("cancel nope -1 too late to cancel"));
}

TEST_F(CICCAdapter, FundsAndPositionsInPages)
{
    logon();
    ASSERT_EQ(0, adapter->reqQryTradingAccount(nullptr, 11));
    ASSERT_TRUE(rec.waitFor("funds req=11 0 ccy=2 avail=0 rights=0.5 last"));
    EXPECT_EQ(2u, rec.with("funds req=11").size());
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 12));
    ASSERT_TRUE(rec.waitFor("position req=12", 2));
    EXPECT_EQ((std::vector<std::string>{"position req=12 0 600000 ex=5 dir=1 pos=1000",
                                        "position req=12 0 00700 ex=7 dir=1 pos=1001 last"}),
              rec.with("position"));
    EXPECT_EQ(0u, adapter->openQueries());
}

TEST_F(CICCAdapter, SilenceAndLogoutEndQueriesAndRequests)
{
    auto t = fastTiming();
    t.queryTimeout = std::chrono::milliseconds(300);
    logon(t);
    gateway->setSilent(true);
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 21));
    ASSERT_TRUE(rec.waitFor("position req=21 -1 null last"));
    ASSERT_EQ(0, adapter->reqQryTradingAccount(nullptr, 22));
    gateway->logout();
    ASSERT_TRUE(rec.waitFor("disconnected"));
    ASSERT_TRUE(rec.waitFor("funds req=22 -1 null last"));
    EXPECT_EQ(1u, rec.with("funds req=22").size());
    // Nothing goes into a session that is not logged on.
    auto o = order("Z1", 5, "600000", 100, 1);
    EXPECT_FALSE(adapter->loggedOn());
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 23));
    // The initiator logs on again by itself.
    gateway->setSilent(false);
    gateway->allowLogon();
    ASSERT_TRUE(rec.waitFor("login 0", 2, std::chrono::seconds(30)));
}

TEST_F(CICCAdapter, GatewayFaultsReachOnlyTheLog)
{
    logon();
    auto o = order("F1", 5, "600000", 100, 1);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_TRUE(rec.waitFor("order F1"));
    ASSERT_TRUE(gateway->send("3", {{45, "2"}, {371, "55"}, {58, "bad symbol"}}));
    ASSERT_TRUE(gateway->send("j", {{372, "D"}, {380, "3"}, {58, "unsupported"}}));
    ASSERT_TRUE(gateway->report("F1", '1', '1', 50, std::string(32, 'E')));
    ASSERT_TRUE(gateway->report("F1", '1', '1', 20, "X1"));
    ASSERT_TRUE(gateway->report("F1", '1', '1', 20, "X1"));
    ASSERT_TRUE(gateway->report("F1", '0', 'Z'));
    ASSERT_TRUE(gateway->report("F1", '2', '2', 30, "X2"));
    // New, the long ExecID's, X1 twice, X2; not the odd status.
    ASSERT_TRUE(rec.waitFor("order F1", 5));
    EXPECT_EQ(5u, rec.with("order F1").size());
    EXPECT_EQ(2u, rec.with("trade F1").size());
    EXPECT_TRUE(adapter->loggedOn());
}

TEST_F(CICCAdapter, StartsAndStopsRepeatedlyThroughTheFactoryLeavingNothingBehind)
{
    EXPECT_EQ(0, AdapterCICC(paramsFor(gateway->port(), dir.path())).stop());
    // Made as the host makes it: from the plug-in, by the factory.
    QV::Base::Common::XmlConfig config;
    ASSERT_EQ(0, config.loadText("<configure><adapters><item key=\"trade\" value=\"cicc\"/><item key=\"pluginDir\" "
                                 "value=\"" QV_CICC_PLUGIN_DIR "\"/><cicc><item key=\"dll\" value=\"QV_Adapter_CICC.dll\"/>"
                                 "<item key=\"tradeAddrs\" value=\"" +
                                 paramsFor(gateway->port(), dir.path()).m_tradeAddrs +
                                 "\"/></cicc></adapters></configure>"));
    AdapterFactory factory;
    factory.loadConfig(config);
    auto a = factory.createTradeAdapter("cicc");
    ASSERT_TRUE(a);
    rec.connect(*a);
    // A first session counts what every later one reuses (log files, the library's own).
    ASSERT_EQ(0, a->start());
    ASSERT_TRUE(rec.waitFor("login 0 A1"));
    ASSERT_EQ(0, a->stop());
    const int threads = countEntries("/proc/self/task");
    const int fds = countEntries("/proc/self/fd");
    // Most stops come before the logon, while the link is still being made; some after it.
    for (int i = 0; i < 100; ++i) {
        rec.clear();
        ASSERT_EQ(0, a->start()) << i;
        if (i % 10 == 0) {
            ASSERT_TRUE(rec.waitFor("login 0", 1, std::chrono::seconds(30))) << i;
        }
        ASSERT_EQ(0, a->stop()) << i;
    }
    EXPECT_TRUE(settlesAtMost("/proc/self/task", threads)) << countEntries("/proc/self/task") << " > " << threads;
    EXPECT_TRUE(settlesAtMost("/proc/self/fd", fds)) << countEntries("/proc/self/fd") << " > " << fds;
    rec.clear();
    ASSERT_EQ(0, a->start());
    ASSERT_TRUE(rec.waitFor("login 0", 1, std::chrono::seconds(30)));
    ASSERT_EQ(0, a->stop());
    const std::size_t lines = rec.lines().size();
    gateway->logout();
    EXPECT_EQ(lines, rec.lines().size()); // nothing after the stop
    // A configuration QuickFIX cannot use fails the start.
    auto p = paramsFor(gateway->port(), dir.path());
    p.m_tradeAddrs += ";specPath=/nonexistent/FIX42.xml";
    AdapterCICC broken(p);
    EXPECT_EQ(-1, broken.start());
    EXPECT_EQ(0, broken.stop());
}

} // namespace
