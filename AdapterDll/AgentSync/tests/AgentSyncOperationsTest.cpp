// Every forwarded operation through the plug-in's export against the loopback agent, as one
// table: success, the agent's refusal, RPC failures, unreadable answers and null requests.
#include "RecordText.h"

#include <QV/Base/Adapter/AdapterParams.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>
#include <QV/Testing/SyncTradeAgent.h>
#include <QV/Testing/WaitUntil.h>

#include <gtest/gtest.h>
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/object.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <dlfcn.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace QV::Base::Adapter;
using QV::Testing::SyncTradeAgent;

namespace syncops {

using Create = boost::shared_ptr<TradeAdapterEx> (*)(const AdapterParams&);

boost::shared_ptr<TradeAdapterEx> createAdapter(const std::string& addrs, int syncTimeout)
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

UserInfo user(const char* password = "secret")
{
    UserInfo u{};
    setText(u.m_userID, "U1");
    setText(u.m_accountID, "A1");
    setText(u.m_password, password);
    setText(u.m_hua.m_ip, "10.1.1.1");
    return u;
}

// What one call did: its result, whether it touched what the caller handed in, and the
// text form of the first row or of the answer record it handed back.
struct Outcome {
    RspInfo info{};
    bool touched = false;
    std::size_t rows = 0;
    bool last = false;
    std::string text;
};

using Call = std::function<Outcome(TradeAdapterEx&, bool nullRequest)>;

// A request with its user (and, where it has them, its identity) filled.
template <class Req>
Req makeRequest()
{
    Req r{};
    r.m_user = user();
    return r;
}

const bool kLastSentinel = true;
const std::size_t kSentinelRows = 3;

template <class Req, class Row>
Call listCall(RspInfo (TradeAdapterEx::*op)(Req*, std::list<Row>&), std::function<void(Req&)> fill = nullptr)
{
    return [op, fill](TradeAdapterEx& a, bool nullRequest) {
        Req req = makeRequest<Req>();
        if (fill) fill(req);
        std::list<Row> rows(kSentinelRows);
        Outcome o;
        o.info = (a.*op)(nullRequest ? nullptr : &req, rows);
        o.rows = rows.size();
        o.touched = rows.size() != kSentinelRows;
        o.last = kLastSentinel;
        if (!rows.empty()) o.text = toString(rows.front());
        return o;
    };
}

template <class Req, class Row>
Call pagedCall(RspInfo (TradeAdapterEx::*op)(Req*, std::list<Row>&, bool&), std::function<void(Req&)> fill = nullptr)
{
    return [op, fill](TradeAdapterEx& a, bool nullRequest) {
        Req req = makeRequest<Req>();
        if (fill) fill(req);
        std::list<Row> rows(kSentinelRows);
        bool last = kLastSentinel;
        Outcome o;
        o.info = (a.*op)(nullRequest ? nullptr : &req, rows, last);
        o.rows = rows.size();
        o.last = last;
        o.touched = rows.size() != kSentinelRows || last != kLastSentinel;
        if (!rows.empty()) o.text = toString(rows.front());
        return o;
    };
}

template <class Req, class Rsp>
Call recordCall(RspInfo (TradeAdapterEx::*op)(Req*, Rsp&), std::function<void(Req&)> fill = nullptr)
{
    return [op, fill](TradeAdapterEx& a, bool nullRequest) {
        Req req = makeRequest<Req>();
        if (fill) fill(req);
        Rsp rsp;
        std::memset(static_cast<void*>(&rsp), 0x5A, sizeof rsp);
        rsp.m_user = UserInfo{}; // no password pattern in the sentinel
        Rsp before = rsp;
        Outcome o;
        o.info = (a.*op)(nullRequest ? nullptr : &req, rsp);
        o.touched = std::memcmp(&before, &rsp, sizeof rsp) != 0;
        o.text = toString(rsp);
        return o;
    };
}

// The records without a user of their own.
template <class Req, class Rsp>
Call plainRecordCall(RspInfo (TradeAdapterEx::*op)(Req*, Rsp&), std::function<void(Req&)> fill = nullptr)
{
    return [op, fill](TradeAdapterEx& a, bool nullRequest) {
        Req req = makeRequest<Req>();
        if (fill) fill(req);
        Rsp rsp;
        std::memset(static_cast<void*>(&rsp), 0x5A, sizeof rsp);
        Rsp before = rsp;
        Outcome o;
        o.info = (a.*op)(nullRequest ? nullptr : &req, rsp);
        o.touched = std::memcmp(&before, &rsp, sizeof rsp) != 0;
        o.text = toString(rsp);
        return o;
    };
}

// Orders hand nothing back but the order reference of an accepted entry.
template <class Req>
Call orderCall(RspInfo (TradeAdapterEx::*op)(Req*), std::function<void(Req&)> fill)
{
    return [op, fill](TradeAdapterEx& a, bool nullRequest) {
        Req req = makeRequest<Req>();
        fill(req);
        const Req before = req;
        Outcome o;
        o.info = (a.*op)(nullRequest ? nullptr : &req);
        o.touched = std::memcmp(&before, &req, sizeof req) != 0;
        o.text = textOf(req.m_orderSysRef);
        return o;
    };
}

template <>
Call orderCall<OrderCancelEx>(RspInfo (TradeAdapterEx::*op)(OrderCancelEx*), std::function<void(OrderCancelEx&)> fill)
{
    return [op, fill](TradeAdapterEx& a, bool nullRequest) {
        OrderCancelEx req = makeRequest<OrderCancelEx>();
        fill(req);
        const OrderCancelEx before = req;
        Outcome o;
        o.info = (a.*op)(nullRequest ? nullptr : &req);
        o.touched = std::memcmp(&before, &req, sizeof req) != 0;
        return o;
    };
}

struct Op {
    const char* name;
    Call call;
    const char* answers; // part of the answer's text form on success ("" for orders without one)
    bool handsOver;      // an accepted call changes what the caller handed in
};

std::vector<Op> operations()
{
    auto order = [](OrderInsertEx& o) {
        setText(o.m_instrumentKey.m_instrumentID, "600000");
        o.m_price = 10.0;
        o.m_volume = 100;
    };
    return {
        {"reqOrderInsert", orderCall<OrderInsertEx>(&TradeAdapterEx::reqOrderInsert, order), "A0", true},
        {"reqOrderUpdate", orderCall<OrderUpdateEx>(&TradeAdapterEx::reqOrderUpdate,
                                                    [](OrderUpdateEx& o) { setText(o.m_orderSysRef, "S1"); }),
         "S1", false},
        {"reqOrderCancel", orderCall<OrderCancelEx>(&TradeAdapterEx::reqOrderCancel,
                                                    [](OrderCancelEx& o) { setText(o.m_orderLocalRef, "queued"); }),
         "", false},
        {"reqQryOrder", pagedCall(&TradeAdapterEx::reqQryOrder), "m_posiStr:1, m_orderRtn:m_orderInsert:", true},
        {"reqQryTrade", pagedCall(&TradeAdapterEx::reqQryTrade), "m_tradeID:T0", true},
        {"reqQryPosition", pagedCall(&TradeAdapterEx::reqQryPosition), "m_instrumentID:600000", true},
        {"reqQryTradingAccount", listCall(&TradeAdapterEx::reqQryTradingAccount),
         "m_accountInfo:m_baseBusiness:m_userID:", true},
        {"reqQryBankInfo", listCall(&TradeAdapterEx::reqQryBankInfo), "m_bankName:First Bank", true},
        {"reqBankTransfer", plainRecordCall<BankTransferReq, BankTransferRsp>(&TradeAdapterEx::reqBankTransfer,
                                                                              [](BankTransferReq& r) {
                                                                                  setText(r.m_fundpwd, "fundpw");
                                                                                  setText(r.m_bankpwd, "bankpw");
                                                                                  r.m_tranamt = 100.0;
                                                                              }),
         "m_orderSysRef:BT", true},
        {"reqQryBankTransfer", pagedCall(&TradeAdapterEx::reqQryBankTransfer), "m_operDate:20240105", true},
        {"reqQrySettlement", pagedCall(&TradeAdapterEx::reqQrySettlement), "m_digestName:settlement", true},
        {"reqQryDelivery", pagedCall(&TradeAdapterEx::reqQryDelivery), "m_digestName:delivery", true},
        {"reqQryNewStockList", listCall(&TradeAdapterEx::reqQryNewStockList), "m_fixPrice:9.99", true},
        {"reqQryNewStockQuota", listCall<NewStockQuotaQryReq, NewStockQuotaQryRsp>(
                                    &TradeAdapterEx::reqQryNewStockQuota, [](NewStockQuotaQryReq& r) { r.m_exchange = 6; }),
         "m_exchange:6, m_quantity:5000", true},
        {"reqQryNewStockMatch", listCall(&TradeAdapterEx::reqQryNewStockMatch), "m_mateNo:M1", true},
        {"reqQryNewStockHit", listCall(&TradeAdapterEx::reqQryNewStockHit), "m_hitQty:500", true},
        {"reqCollateralTransfer", plainRecordCall<CollateralTransferReq, CollateralTransferRsp>(
                                      &TradeAdapterEx::reqCollateralTransfer, nullptr),
         "m_orderSysRef:CT", true},
        {"reqQryMaxBuyCount", plainRecordCall<MaxBuyCountQryReq, MaxBuyCountQryRsp>(
                                  &TradeAdapterEx::reqQryMaxBuyCount, [](MaxBuyCountQryReq& r) { r.m_price = 10.0; }),
         "m_buyMaxCount:", true},
        {"reqRepayment", plainRecordCall<RepaymentReq, RepaymentRsp>(&TradeAdapterEx::reqRepayment, nullptr),
         "m_orderSysRef:RP", true},
        {"reqQryIPOList", listCall(&TradeAdapterEx::reqQryIPOList), "m_allotDate:0, m_posiStr:", true},
        {"reqIPOApply", recordCall<IPOApplyReqEx, IPOApplyRspEx>(&TradeAdapterEx::reqIPOApply,
                                                                 [](IPOApplyReqEx& r) { r.m_volume = 500; }),
         "m_orderID:IPO", true},
        {"reqIPOCancel", recordCall<IPOCancelEx, IPOCancelEx>(&TradeAdapterEx::reqIPOCancel,
                                                              [](IPOCancelEx& r) { setText(r.m_orderID, "IPO1"); }),
         "m_orderID:IPO1", true},
        {"reqQryIPOOrder", listCall(&TradeAdapterEx::reqQryIPOOrder), "m_orderID:IPO", true},
        {"reqChanggePassword",
         recordCall<ChangePasswordReqEx, ChangePasswordRspEx>(&TradeAdapterEx::reqChanggePassword,
                                                              [](ChangePasswordReqEx& r) {
                                                                  setText(r.m_userID, "U1");
                                                                  setText(r.m_passwordOld, "secret");
                                                                  setText(r.m_passwordNew, "secret");
                                                              }),
         "m_userID:U1", true},
        {"reqFundTransfer", recordCall<FundTransferReqEx, FundTransferRspEx>(&TradeAdapterEx::reqFundTransfer,
                                                                             [](FundTransferReqEx& r) {
                                                                                 setText(r.m_password, "fundpw");
                                                                                 r.m_amount = 250.0;
                                                                             }),
         "m_fundTransferSerialID:FT", true},
        {"reqQryTransferSerial", listCall(&TradeAdapterEx::reqQryTransferSerial), "m_amount:250", true},
        {"reqReleaseHoldOrder", recordCall<ReleaseHoldOrderReqEx, ReleaseHoldOrderRspEx>(
                                    &TradeAdapterEx::reqReleaseHoldOrder,
                                    [](ReleaseHoldOrderReqEx& r) { setText(r.m_orderSysRef, "S5"); }),
         "m_orderSysRef:S5", true},
    };
}

} // namespace syncops

namespace syncopslog {
using namespace log4cxx;

class CaptureAppender : public AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(CaptureAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(CaptureAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    void append(const spi::LoggingEventPtr& event, helpers::Pool&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(event->getRenderedMessage());
    }
    void close() override {}
    bool requiresLayout() const override { return false; }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
};
IMPLEMENT_LOG4CXX_OBJECT(CaptureAppender)
} // namespace syncopslog

namespace syncops {
using syncopslog::CaptureAppender;

class Operations : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto root = log4cxx::Logger::getRootLogger();
        level = root->getLevel();
        root->setLevel(log4cxx::Level::getDebug());
        root->addAppender(capture);
        ASSERT_TRUE(agent.start());
        adapter = createAdapter("tcp://127.0.0.1:" + std::to_string(agent.port()), 30);
        ASSERT_TRUE(adapter);
        adapter->sigFrontConnected.connect([this] {
            std::lock_guard<std::mutex> lock(mutex);
            ++connects;
            changed.notify_all();
        });
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(QV::Testing::waitUntil(mutex, changed, [&] { return connects >= 1; }, std::chrono::seconds(20)));
        UserInfo u = user();
        ASSERT_EQ(0, adapter->login(&u).m_errorID);
        // One filled order gives an order, a fill and a position.
        OrderInsertEx o = makeRequest<OrderInsertEx>();
        setText(o.m_instrumentKey.m_instrumentID, "600000");
        o.m_direction = Direction::Buy;
        o.m_price = 10.0;
        o.m_volume = 100;
        ASSERT_EQ(0, adapter->reqOrderInsert(&o).m_errorID);
        // And one that waits in the book until it is cancelled.
        setText(o.m_instrumentKey.m_instrumentID, "Q600001");
        setText(o.m_orderLocalRef, "queued");
        ASSERT_EQ(0, adapter->reqOrderInsert(&o).m_errorID);
    }
    void TearDown() override
    {
        if (adapter) adapter->stop();
        adapter.reset();
        agent.stop();
        auto root = log4cxx::Logger::getRootLogger();
        root->removeAppender(capture);
        root->setLevel(level);
    }

    SyncTradeAgent agent;
    boost::shared_ptr<TradeAdapterEx> adapter;
    std::mutex mutex;
    std::condition_variable changed;
    int connects = 0;
    log4cxx::LevelPtr level;
    std::shared_ptr<CaptureAppender> capture = std::make_shared<CaptureAppender>();
};

} // namespace syncops

using namespace syncops;

TEST_F(Operations, EachOperationAnswersAndHandsOverItsAnswer)
{
    for (const Op& op : operations()) {
        SCOPED_TRACE(op.name);
        const int calls = agent.count(op.name);
        const Outcome o = op.call(*adapter, false);
        EXPECT_EQ(0, o.info.m_errorID) << o.info.m_errorMsg;
        EXPECT_EQ(0, o.info.m_requestID);
        EXPECT_EQ(op.handsOver, o.touched);
        EXPECT_NE(std::string::npos, o.text.find(op.answers)) << o.text;
        EXPECT_EQ(calls + 1, agent.count(op.name));
    }
    // Each request travelled under its command's key, the last eight under "pReq".
    for (const auto& m : agent.received()) {
        SCOPED_TRACE(m.cmd);
        const bool p = m.cmd == "reqQryIPOList" || m.cmd == "reqIPOApply" || m.cmd == "reqIPOCancel" ||
                       m.cmd == "reqQryIPOOrder" || m.cmd == "reqChanggePassword" || m.cmd == "reqFundTransfer" ||
                       m.cmd == "reqReleaseHoldOrder" || m.cmd == "reqQryTransferSerial";
        EXPECT_EQ(bson::Object, m.params.getField(p ? "pReq" : "req").type());
        EXPECT_EQ(1, m.params.nFields());
    }
    // A success line per operation and a debug line per answer record or row; no password
    // (the user's, the fund password) reaches the log.
    const auto lines = capture->all();
    int debugLines = 0;
    for (const auto& l : lines) {
        EXPECT_EQ(std::string::npos, l.find("secret")) << l;
        EXPECT_EQ(std::string::npos, l.find("fundpw")) << l;
        debugLines += l.find("m_") == 0 ? 1 : 0;
    }
    EXPECT_GT(debugLines, 20);
}

TEST_F(Operations, WithDebugOffNoAnswerIsTurnedIntoText)
{
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getInfo());
    const std::size_t before = capture->all().size();
    for (const Op& op : operations()) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(0, op.call(*adapter, false).info.m_errorID);
    }
    const auto lines = capture->all();
    std::size_t successes = 0;
    for (std::size_t i = before; i < lines.size(); ++i) {
        EXPECT_NE(0u, lines[i].find("m_")) << lines[i];
        successes += lines[i].find(" success") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(operations().size(), successes);
}

TEST_F(Operations, RefusalsAreTheAgentsAndStillHandOverItsAnswer)
{
    agent.setFault(SyncTradeAgent::Fault::Refuse);
    for (const Op& op : operations()) {
        SCOPED_TRACE(op.name);
        const std::size_t before = capture->all().size();
        const Outcome o = op.call(*adapter, false);
        EXPECT_EQ(5, o.info.m_errorID);
        EXPECT_STREQ("refused by the agent", o.info.m_errorMsg);
        // Lists and records come back also with a refusal; an order's reference does not.
        EXPECT_EQ(std::string(op.name) != "reqOrderInsert" && op.handsOver, o.touched);
        // The adapter's only line: the refusal, no success and no record text.
        const auto lines = capture->all();
        std::vector<std::string> mine;
        for (std::size_t i = before; i < lines.size(); ++i) {
            if (lines[i].find(op.name) != std::string::npos || lines[i].find("m_") == 0) mine.push_back(lines[i]);
        }
        ASSERT_EQ(1u, mine.size());
        EXPECT_EQ(std::string(op.name) + " fail,5:refused by the agent", mine.front());
    }
}

TEST_F(Operations, FailuresAreFailuresAndLeaveTheCallersArgumentsAlone)
{
    struct Case {
        const char* name;
        SyncTradeAgent::Fault fault;
        bool unknown;
        const char* text;
    } cases[] = {
        {"unknown command", SyncTradeAgent::Fault::None, true, "RPC_ERROR_NO_THIS_CMD"},
        {"no ret", SyncTradeAgent::Fault::NoRet, false, "no result in answer"},
        {"ret no document", SyncTradeAgent::Fault::RetNotDocument, false, "unreadable answer"},
        {"no header", SyncTradeAgent::Fault::MissingHeader, false, "m_rspHeader"},
        {"no body", SyncTradeAgent::Fault::MissingKey, false, "m_rspBody"},
    };
    agent.setFaultKey("m_rspBody");
    for (const Case& c : cases) {
        agent.setFault(c.fault);
        for (const Op& op : operations()) {
            SCOPED_TRACE(std::string(c.name) + " " + op.name);
            agent.setUnknown(op.name, c.unknown);
            const Outcome o = op.call(*adapter, false);
            EXPECT_EQ(-1, o.info.m_errorID);
            EXPECT_NE(std::string::npos, std::string(o.info.m_errorMsg).find(c.text)) << o.info.m_errorMsg;
            EXPECT_FALSE(o.touched);
            agent.setUnknown(op.name, false);
        }
    }
    // Null requests are refused without a call.
    agent.setFault(SyncTradeAgent::Fault::None);
    const std::size_t sent = agent.received().size();
    for (const Op& op : operations()) {
        SCOPED_TRACE(op.name);
        const Outcome o = op.call(*adapter, true);
        EXPECT_EQ(-1, o.info.m_errorID);
        EXPECT_EQ(std::string("receive a null ") + op.name, o.info.m_errorMsg);
        EXPECT_FALSE(o.touched);
    }
    std::list<PositionDetailsQryRspEx> details(kSentinelRows);
    bool last = true;
    EXPECT_STREQ("receive a null reqQryPositionDetails", adapter->reqQryPositionDetails(nullptr, details, last).m_errorMsg);
    PositionQryReqEx pq = makeRequest<PositionQryReqEx>();
    EXPECT_STREQ("not supported by the agent", adapter->reqQryPositionDetails(&pq, details, last).m_errorMsg);
    EXPECT_EQ(kSentinelRows, details.size());
    EXPECT_EQ(sent, agent.received().size());
}

TEST_F(Operations, MistypedKeysAndHostileListLengths)
{
    struct Case {
        const char* op;
        SyncTradeAgent::Fault fault;
        const char* key;
        int errorId;
        const char* text;
        std::size_t rows; // after the call (the sentinel rows when it failed)
    } cases[] = {
        {"reqQrySettlement", SyncTradeAgent::Fault::MistypedKey, "m_stkEffect", -1, "m_stkEffect: not an int64", kSentinelRows},
        {"reqQryOrder", SyncTradeAgent::Fault::MistypedKey, "m_volume", -1, "m_volume: not an int32", kSentinelRows},
        {"reqQryPosition", SyncTradeAgent::Fault::MissingKey, "m_isLast", -1, "m_isLast: missing", kSentinelRows},
        {"reqQryIPOList", SyncTradeAgent::Fault::MistypedKey, "m_countList", -1, "m_countList", kSentinelRows},
        {"reqQryBankInfo", SyncTradeAgent::Fault::LenAboveRows, "", -1, "len", kSentinelRows},
        {"reqQryBankInfo", SyncTradeAgent::Fault::HugeLen, "", -1, "len", kSentinelRows},
        {"reqQryBankInfo", SyncTradeAgent::Fault::NegativeLen, "", 0, "", 0},
        // A wrapper without the paged flag reads no such key.
        {"reqQryTransferSerial", SyncTradeAgent::Fault::MissingKey, "m_isLast", 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.key);
        agent.setFault(c.fault);
        agent.setFaultKey(c.key);
        for (const Op& op : operations()) {
            if (std::string(op.name) != c.op) continue;
            const Outcome o = op.call(*adapter, false);
            EXPECT_EQ(c.errorId, o.info.m_errorID) << o.info.m_errorMsg;
            EXPECT_NE(std::string::npos, std::string(o.info.m_errorMsg).find(c.text)) << o.info.m_errorMsg;
            EXPECT_EQ(c.rows, o.rows);
        }
    }
}

TEST_F(Operations, PagedQueriesWalkTheirPages)
{
    SettlementQryReq q = makeRequest<SettlementQryReq>();
    std::size_t total = 0;
    int pages = 0;
    bool last = false;
    while (!last && pages < 10) {
        std::list<SettlementQryRsp> rows;
        ASSERT_EQ(0, adapter->reqQryDelivery(&q, rows, last).m_errorID);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(4294967296LL + static_cast<long long>(total), rows.front().m_stkEffect);
        total += rows.size();
        setText(q.m_posiStr, textOf(rows.back().m_posiStr));
        ++pages;
    }
    EXPECT_EQ(3, pages); // five rows in pages of two
    EXPECT_EQ(5u, total);
}

TEST_F(Operations, AnUnconnectedAdapterFailsEveryOperationWithTheClientsError)
{
    auto lonely = createAdapter("tcp://127.0.0.1:1", 2);
    ASSERT_TRUE(lonely);
    for (const Op& op : operations()) {
        SCOPED_TRACE(op.name);
        const Outcome before = op.call(*lonely, false);
        EXPECT_EQ(-1, before.info.m_errorID);
        EXPECT_STREQ("not started", before.info.m_errorMsg);
        EXPECT_FALSE(before.touched);
    }
    ASSERT_EQ(0, lonely->start());
    for (const Op& op : operations()) {
        SCOPED_TRACE(op.name);
        const Outcome o = op.call(*lonely, false);
        EXPECT_EQ(-1, o.info.m_errorID);
        EXPECT_NE(std::string::npos, std::string(o.info.m_errorMsg).find("RPC_ERROR_DISCONNECTED")) << o.info.m_errorMsg;
        EXPECT_FALSE(o.touched);
    }
    lonely->stop();
}

TEST(OperationsTiming, LateAnswersAndLostLinksFailTheCallOnly)
{
    SyncTradeAgent agent;
    ASSERT_TRUE(agent.start());
    auto adapter = createAdapter("tcp://127.0.0.1:" + std::to_string(agent.port()), 1);
    ASSERT_TRUE(adapter);
    std::mutex mutex;
    std::condition_variable changed;
    int connects = 0;
    adapter->sigFrontConnected.connect([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++connects;
        changed.notify_all();
    });
    ASSERT_EQ(0, adapter->start());
    UserInfo u = user();
    ASSERT_TRUE(QV::Testing::waitUntil(mutex, changed, [&] { return connects >= 1; }, std::chrono::seconds(20)));

    const std::vector<Op> ops = operations();
    agent.setLateDelay(std::chrono::milliseconds(1500));
    agent.setFault(SyncTradeAgent::Fault::Late);
    // One of each kind at once (they wait side by side): an order, a record, a list and a
    // paged list.
    std::vector<std::thread> callers;
    std::vector<Outcome> outcomes(4);
    const char* names[] = {"reqOrderInsert", "reqRepayment", "reqQryBankInfo", "reqQrySettlement"};
    for (int i = 0; i < 4; ++i) {
        for (const Op& op : ops) {
            if (std::string(op.name) == names[i])
                callers.emplace_back([&, i, call = op.call] { outcomes[i] = call(*adapter, false); });
        }
    }
    for (auto& t : callers) t.join();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(-1, outcomes[i].info.m_errorID);
        EXPECT_NE(std::string::npos, std::string(outcomes[i].info.m_errorMsg).find("RPC_ERROE_TIMEOUT"))
            << outcomes[i].info.m_errorMsg;
        EXPECT_FALSE(outcomes[i].touched);
    }
    // The late answers went nowhere: the next call gets its own.
    agent.setFault(SyncTradeAgent::Fault::None);
    EXPECT_EQ(0, adapter->login(&u).m_errorID);
    // A link lost while the call waits fails that call at once, not at its time-out.
    agent.setFault(SyncTradeAgent::Fault::DropLink);
    const Outcome dropped = ops[9].call(*adapter, false);
    EXPECT_EQ(-1, dropped.info.m_errorID);
    EXPECT_FALSE(dropped.touched);
    agent.setFault(SyncTradeAgent::Fault::None);
    adapter->stop();
}
