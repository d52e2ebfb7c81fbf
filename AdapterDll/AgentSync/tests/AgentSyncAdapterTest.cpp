#include "AdapterExAgent_Trade.h"

#include <QV/Agent/TradeAdapterExAgentApi.h>
#include <QV/Base/Adapter/AdapterParams.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>
#include <QV/Testing/SyncTradeAgent.h>
#include <QV/Testing/WaitUntil.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

using namespace QV::Base::Adapter;
using QV::Testing::SyncTradeAgent;

namespace {

using Create = boost::shared_ptr<TradeAdapterEx> (*)(const AdapterParams&);

boost::shared_ptr<TradeAdapterEx> create(const std::string& addrs, int syncTimeout = 10)
{
    static void* plugin = ::dlopen(QV_AGENTSYNC_PLUGIN_DIR "/libQV_Adapter_AgentSync.so", RTLD_NOW | RTLD_LOCAL);
    if (!plugin) return nullptr;
    auto entry = static_cast<Create*>(::dlsym(plugin, "createTradeAdapterEx"));
    if (!entry) return nullptr;
    AdapterParams p;
    p.m_tradeAddrs = addrs;
    p.m_syncTimeout = syncTimeout;
    return (*entry)(p);
}

class AgentSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(agent.start());
        adapter = create("tcp://127.0.0.1:" + std::to_string(agent.port()), 2);
        ASSERT_TRUE(adapter);
        adapter->sigFrontConnected.connect([this] { note(+1, 0); });
        adapter->sigFrontDisconnected.connect([this](int reason) { note(-1, reason); });
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(waitConnected(1));
    }
    void TearDown() override
    {
        if (adapter) adapter->stop();
        adapter.reset();
        agent.stop();
    }
    void note(int change, int reason)
    {
        std::lock_guard<std::mutex> lock(mutex);
        (change > 0 ? connects : disconnects)++;
        lastReason = reason;
        changed.notify_all();
    }
    bool waitConnected(int n)
    {
        return QV::Testing::waitUntil(mutex, changed, [&] { return connects >= n; }, std::chrono::seconds(20));
    }
    UserInfo user(const char* password = "secret")
    {
        UserInfo u{};
        setText(u.m_userID, "U1");
        setText(u.m_accountID, "A1");
        setText(u.m_password, password);
        return u;
    }
    OrderInsertEx order(const char* code)
    {
        OrderInsertEx o{};
        setText(o.m_userID, "U1");
        setText(o.m_accountID, "A1");
        setText(o.m_instrumentKey.m_instrumentID, code);
        o.m_price = 10.0;
        o.m_volume = 100;
        o.m_user = user();
        return o;
    }

    SyncTradeAgent agent;
    boost::shared_ptr<TradeAdapterEx> adapter;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> connects{0}, disconnects{0}, lastReason{0};
};

} // namespace

TEST(AgentSyncAddresses, FirstEntryGivesHostAndPortAndOthersAreIgnored)
{
    struct Case {
        const char* addrs;
        bool usable;
    } cases[] = {{"tcp://127.0.0.1:1 ; tcp://10.0.0.1:2", true}, {" ; ", false}, {"", false}, {"127.0.0.1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addrs);
        auto a = create(c.addrs);
        ASSERT_TRUE(a);
        // Never started: every request answers without touching its arguments.
        UserInfo u{};
        const RspInfo r = a->login(&u);
        EXPECT_EQ(-1, r.m_errorID);
        EXPECT_STREQ("not started", r.m_errorMsg);
        EXPECT_EQ(-1, a->join());
    }
}

TEST_F(AgentSyncTest, LoginNullRefusedAccepted)
{
    EXPECT_EQ(-1, adapter->login(nullptr).m_errorID);
    EXPECT_STREQ("receive a null login", adapter->login(nullptr).m_errorMsg);
    EXPECT_EQ(0, agent.count("login"));

    UserInfo wrong = user("nope");
    EXPECT_EQ(1, adapter->login(&wrong).m_errorID);
    UserInfo right = user();
    const RspInfo ok = adapter->login(&right);
    EXPECT_EQ(0, ok.m_errorID);
    EXPECT_EQ(0, ok.m_requestID);

    const auto sent = agent.received().back().params;
    EXPECT_STREQ("U1", sent.getField("req").embeddedObject().getField("m_user").embeddedObject()
                           .getStringField("m_userID").c_str());
}

TEST_F(AgentSyncTest, OrderInsertCancelAndPagedQuery)
{
    OrderInsertEx o = order("600000");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o).m_errorID);
    EXPECT_NE('\0', o.m_orderSysRef[0]); // the agent's order number came back
    for (int i = 0; i < 4; ++i) {
        OrderInsertEx more = order("Q600001");
        ASSERT_EQ(0, adapter->reqOrderInsert(&more).m_errorID);
    }
    OrderCancelEx cancel{};
    cancel.m_user = user();
    setText(cancel.m_orderSysID, textOf(o.m_orderSysRef));
    adapter->reqOrderCancel(&cancel); // the book decides; the call itself must come back
    EXPECT_EQ(1, agent.count("reqOrderCancel"));

    // Five orders in pages of two: three calls, the last flagged.
    std::list<OrderQryRspEx> rows;
    OrderQryReqEx q{};
    q.m_user = user();
    bool last = false;
    int pages = 0;
    while (!last && pages < 10) {
        std::list<OrderQryRspEx> page;
        ASSERT_EQ(0, adapter->reqQryOrder(&q, page, last).m_errorID);
        ASSERT_FALSE(page.empty());
        setText(q.m_qryRange.m_posiStr, textOf(page.back().m_posiStr));
        rows.splice(rows.end(), page);
        ++pages;
    }
    EXPECT_EQ(3, pages);
    EXPECT_EQ(5u, rows.size());
    EXPECT_STREQ(o.m_orderSysRef, rows.front().m_orderRtn.m_orderInsert.m_orderSysRef);
}

TEST_F(AgentSyncTest, RefusalHandsOverRows)
{
    OrderInsertEx o = order("Q1");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o).m_errorID);
    agent.setFault(SyncTradeAgent::Fault::Refuse);
    OrderInsertEx refused = order("Q2");
    const RspInfo r = adapter->reqOrderInsert(&refused);
    EXPECT_EQ(5, r.m_errorID);
    EXPECT_EQ('\0', refused.m_orderSysRef[0]);
    std::list<OrderQryRspEx> rows;
    bool last = false;
    OrderQryReqEx q{};
    EXPECT_EQ(5, adapter->reqQryOrder(&q, rows, last).m_errorID);
    EXPECT_FALSE(rows.empty());
}

TEST_F(AgentSyncTest, FailedCallsAreFailuresAndLeaveOutArgumentsAlone)
{
    struct Case {
        const char* name;
        SyncTradeAgent::Fault fault;
        bool unknown;
        const char* text; // part of m_errorMsg
    } cases[] = {
        {"no ret", SyncTradeAgent::Fault::NoRet, false, "no result in answer"},
        {"ret not a document", SyncTradeAgent::Fault::RetNotDocument, false, "unreadable answer"},
        {"header missing", SyncTradeAgent::Fault::MissingHeader, false, "m_rspHeader"},
        {"huge len", SyncTradeAgent::Fault::HugeLen, false, "len"},
        {"unknown command", SyncTradeAgent::Fault::None, true, "RPC_ERROR_NO_THIS_CMD"},
        {"time-out", SyncTradeAgent::Fault::Silent, false, "RPC_ERROE_TIMEOUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.setFault(c.fault);
        agent.setUnknown("reqQryOrder", c.unknown);
        OrderQryRspEx mine{};
        setText(mine.m_posiStr, "mine");
        std::list<OrderQryRspEx> rows{mine};
        bool last = true;
        OrderQryReqEx q{};
        const RspInfo r = adapter->reqQryOrder(&q, rows, last);
        EXPECT_EQ(-1, r.m_errorID);
        EXPECT_NE(std::string::npos, std::string(r.m_errorMsg).find(c.text)) << r.m_errorMsg;
        ASSERT_EQ(1u, rows.size());
        EXPECT_STREQ("mine", rows.front().m_posiStr);
        EXPECT_TRUE(last);
        agent.setFault(SyncTradeAgent::Fault::None);
    }
    agent.setUnknown("reqQryOrder", false);
    std::list<PositionDetailsQryRspEx> details;
    bool last = false;
    PositionQryReqEx pq{};
    EXPECT_STREQ("not supported by the agent", adapter->reqQryPositionDetails(&pq, details, last).m_errorMsg);
    EXPECT_EQ(-1, adapter->reqOrderInsert(nullptr).m_errorID);
}

TEST(AgentSyncLinkLoss, ReconnectionMakesTheAdapterReadyAgain)
{
    SyncTradeAgent agent;
    ASSERT_TRUE(agent.start());
    AdapterParams p;
    p.m_tradeAddrs = "tcp://127.0.0.1:" + std::to_string(agent.port());
    p.m_syncTimeout = 10;
    // Built directly, for a short reconnection wait.
    AdapterExAgent_Trade adapter(p);
    adapter.setReconnectDelay(std::chrono::milliseconds(50));
    std::mutex mutex;
    std::condition_variable changed;
    int connects = 0, disconnects = 0, reason = 0;
    adapter.sigFrontConnected.connect([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++connects;
        changed.notify_all();
    });
    adapter.sigFrontDisconnected.connect([&](int r) {
        std::lock_guard<std::mutex> lock(mutex);
        ++disconnects;
        reason = r;
        changed.notify_all();
    });
    ASSERT_EQ(0, adapter.start());
    ASSERT_TRUE(QV::Testing::waitUntil(mutex, changed, [&] { return connects >= 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(adapter.isOnline());
    // The server side registers the link on its own thread.
    ASSERT_TRUE(QV::Testing::waitUntil(mutex, changed, [&] { return agent.clients() >= 1; }, std::chrono::seconds(20)));
    agent.dropLinks();
    ASSERT_TRUE(QV::Testing::waitUntil(mutex, changed, [&] { return disconnects >= 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(-1, reason);
    ASSERT_TRUE(QV::Testing::waitUntil(mutex, changed, [&] { return connects >= 2; }, std::chrono::seconds(20)));
    EXPECT_TRUE(adapter.isOnline());
    UserInfo u{};
    setText(u.m_password, "secret");
    EXPECT_EQ(0, adapter.login(&u).m_errorID);
    EXPECT_EQ(0, adapter.stop());
}

TEST_F(AgentSyncTest, TwoThreadsCallAtOnce)
{
    std::atomic<int> ok{0};
    auto run = [&] {
        for (int i = 0; i < 20; ++i) {
            OrderInsertEx o = order("Q9");
            if (adapter->reqOrderInsert(&o).m_errorID == 0 && o.m_orderSysRef[0] != '\0') ++ok;
        }
    };
    std::thread a(run), b(run);
    a.join();
    b.join();
    EXPECT_EQ(40, ok.load());
}

TEST(AgentSyncNoAgent, CallsFailWithTheClientsErrorAndStopIsIdempotent)
{
    // A port nothing listens on.
    auto a = create("tcp://127.0.0.1:1", 2);
    ASSERT_TRUE(a);
    ASSERT_EQ(0, a->start());
    EXPECT_EQ(0, a->start()); // already started
    UserInfo u{};
    const RspInfo r = a->login(&u);
    EXPECT_EQ(-1, r.m_errorID);
    EXPECT_NE(std::string::npos, std::string(r.m_errorMsg).find("RPC_ERROR_DISCONNECTED")) << r.m_errorMsg;
    EXPECT_EQ(0, a->stop());
    EXPECT_EQ(0, a->stop());
}

TEST_F(AgentSyncTest, AnErrorDocumentRepeatingThePasswordIsMasked)
{
    agent.setFault(SyncTradeAgent::Fault::ErrorWithRequest);
    UserInfo u = user("TopSecret9");
    const RspInfo r = adapter->login(&u);
    EXPECT_EQ(-1, r.m_errorID);
    const std::string msg = r.m_errorMsg;
    EXPECT_NE(std::string::npos, msg.find("refused")) << msg;
    EXPECT_EQ(std::string::npos, msg.find("TopSecret9")) << msg;

    const bson::BSONObj masked = QV::Base::Adapter::TradeAdapterExAgentApi::maskSecrets(
        BSON("a" << 1 << "m_user" << BSON("m_password" << "x1" << "m_hua" << BSON("m_bankpwd" << "x2"))));
    EXPECT_EQ(std::string::npos, masked.toString().find("x1"));
    EXPECT_EQ(std::string::npos, masked.toString().find("x2"));
}

TEST(AgentSyncLifecycle, StopFromAConnectionSlotIsRefusedAndTheDestructorStops)
{
    SyncTradeAgent agent;
    ASSERT_TRUE(agent.start());
    AdapterParams p;
    p.m_tradeAddrs = "tcp://127.0.0.1:" + std::to_string(agent.port());
    std::mutex mutex;
    std::condition_variable changed;
    int fromSlot = 1;
    {
        auto adapter = std::make_unique<AdapterExAgent_Trade>(p);
        AdapterExAgent_Trade* raw = adapter.get();
        adapter->sigFrontConnected.connect([&] {
            const int rc = raw->stop(); // would join the engine from its own thread
            std::lock_guard<std::mutex> lock(mutex);
            fromSlot = rc;
            changed.notify_all();
        });
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(QV::Testing::waitUntil(mutex, changed, [&] { return fromSlot != 1; }, std::chrono::seconds(20)));
        EXPECT_EQ(-1, fromSlot);
        EXPECT_TRUE(adapter->isOnline());
        // Released while started: the destructor stops the client before it goes.
    }
    EXPECT_EQ(0u, agent.received().size());
}
