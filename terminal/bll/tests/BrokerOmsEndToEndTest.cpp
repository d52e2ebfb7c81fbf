// The order manager and the order-system trading channel against the loopback
// order-management server: start, login, orders and fills, queries, refusals, lost links and
// a second account.
#include "BrokerTestSupport.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OmsTypeChange.h>
#include <SarvikBLL/communication/QuoteDef.h>

#include <QV/Base/Common/Log.h>
#include <QV/Testing/OmsServer.h>

#include <ordersystem/Comm/MessageId.h>

#include <SharedGlobals/OmsErrorMessage.h>

#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>
#include <QV/Base/Common/WallClock.h>

using brokertest::Events;
using brokertest::eventually;
using QV::Testing::OmsServer;
using QV::Testing::ReceivedPackage;

namespace {

constexpr int32_t kLoginMsg = 0x100000;

size_t countMsg(const OmsServer& server, int32_t msg)
{
    size_t n = 0;
    for (const auto& p : server.received()) n += p.decoded && p.msgId == msg;
    return n;
}

class BrokerOmsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<OmsServer>();
        server->addUser("A1001", "pw-a");
        server->addUser("B2002", "pw-b");
        OmsErrorMessage::loadData(QStringLiteral("1004"), QStringLiteral("volume refused"));
        OmsErrorMessage::loadData(QStringLiteral("-2"), QStringLiteral("trading server not connected"));
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        brokertest::setOmsUrl(QStringLiteral("127.0.0.1:%1").arg(server->port()));
        brokertest::setFundsAccount(QStringLiteral("A1001"));
        mgr = OMSManager::getInstance();
        channel = OMSTradeChannel::getInstance();
        listen();
        ASSERT_TRUE(mgr->startOMS());
        ASSERT_TRUE(eventually([&] { return mgr->isConnected(); }));
    }

    void TearDown() override
    {
        mgr->setScheduler(nullptr);
        mgr->setFundsRefresh(nullptr, std::chrono::milliseconds(OMSManager::kFundsRefreshDelayMs));
        mgr->stopOMS();
        for (const auto& c : connections) QObject::disconnect(c);
        channel->clearCaches();
        channel->forgetAwaitedOrders();
        channel->setAnswerClock(nullptr);
        channel->setAnswerLimit(OMSTradeChannel::kAnswerLimitMs);
        server.reset();
        for (auto& t : retries) t.join();
    }

    void listen()
    {
        auto on = [&](auto signal, const char* name) {
            connections.push_back(QObject::connect(channel, signal, channel, [this, name] { events.add(name); },
                Qt::DirectConnection));
        };
        on(&OMSTradeChannel::sigAssetsUpdated, "assets");
        on(&OMSTradeChannel::sigRespEntrustList, "entrustList");
        on(&OMSTradeChannel::sigRespTradeList, "tradeList");
        on(&OMSTradeChannel::sigRespEntrustRtn, "entrustRtn");
        on(&OMSTradeChannel::sigRespTradeOver, "tradeOver");
        on(&OMSTradeChannel::sigRespPositionList, "positionList");
        on(&OMSTradeChannel::sigRespConditionList, "conditionList");
        on(&OMSTradeChannel::sigRespConditionRtn, "conditionRtn");
        on(&OMSTradeChannel::sigRespLoanStockList, "loanList");
        connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigRtnLoginOMS, channel,
            [this](int id, QString) { events.add("login", QString::number(id)); }, Qt::DirectConnection));
        connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigRtnOrder, channel,
            [this](QString text) { events.add("rejected", text); }, Qt::DirectConnection));
        connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigRespEntrustCancel, channel,
            [this](QV::RspInfoField i) { events.add("cancel", QString::number(i.ErrorID)); }, Qt::DirectConnection));
    }

    void login(const char* user, const char* password)
    {
        const size_t before = events.count("login");
        ASSERT_EQ(channel->reqLogin(QString::fromLatin1(user), QString::fromLatin1(password)), 0);
        ASSERT_TRUE(events.waitFor("login", before + 1));
    }

    // Logged in with one working order of 00700, answered and listed: its id in `id`.
    void loginWithOneWorkingOrder(QString& id)
    {
        login("A1001", "pw-a");
        ASSERT_TRUE(events.waitFor("entrustList"));
        ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 1000, 300.0)), 0);
        ASSERT_TRUE(eventually([&] { return channel->getEntrustList().size() == 1; }));
        ASSERT_TRUE(eventually([&] { return channel->ordersAwaitingAnswer() == 0; }));
        id = channel->getEntrustList().front().orderId;
    }

    reqOrderdata order(const char* code, int exchange, int volume, double price)
    {
        reqOrderdata o;
        std::strncpy(o.code, code, sizeof o.code - 1);
        o.exchange = exchange;
        o.volume = volume;
        o.price = price;
        o.orderType = QV::ORDER_TYPE_LIMIT;
        o.timeInForce = QV::TIF_DAY;
        o.side = QV::DIRECTION_BUY;
        o.openClose = 1;
        return o;
    }

    // The awaited requests' signals, in the order they were raised.
    void followAwaited()
    {
        connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderOutcomeUnknown, channel,
            [this](int id, QString) { events.add("told", QStringLiteral("unknown %1").arg(id)); }, Qt::DirectConnection));
        connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderAnswered, channel,
            [this](int id, int error, bool wasUnknown, QString) {
                events.add("told", QStringLiteral("answered %1 %2 %3").arg(id).arg(error).arg(wasUnknown));
            }, Qt::DirectConnection));
        connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigTradeLinkSilent, channel,
            [this](bool silent) { events.add("silent", QString::number(silent)); }, Qt::DirectConnection));
    }

    // A report of an order as the order system pushes it.
    static QV::OrderField report(const char* orderId, const reqOrderdata& o)
    {
        QV::OrderField f;
        std::memset(static_cast<void*>(&f), 0, sizeof f);
        std::strncpy(f.OrdID, orderId, sizeof f.OrdID - 1);
        std::strncpy(f.Code, o.code, sizeof f.Code - 1);
        f.Exch = static_cast<QV::ExchangeIDType>(o.exchange);
        f.Side = static_cast<QV::DirectionType>(o.side);
        f.OpenClose = static_cast<QV::OffsetFlagType>(o.openClose);
        f.Volume = o.volume;
        f.Vol = o.volume;
        f.Price = o.price;
        f.OrdType = static_cast<QV::OrderTypeType>(o.orderType);
        f.TIF = static_cast<QV::TimeInForceType>(o.timeInForce);
        f.Status = QV::ORDER_STATUS_NEW;
        f.ExecType = QV::EXEC_NEW;
        return f;
    }

    TradeEntrustNodeData entrust(const QString& id)
    {
        for (const auto& e : channel->getEntrustList()) {
            if (e.orderId == id) return e;
        }
        return TradeEntrustNodeData();
    }

    std::unique_ptr<OmsServer> server;
    OMSManager* mgr = nullptr;
    OMSTradeChannel* channel = nullptr;
    Events events;
    std::vector<QMetaObject::Connection> connections;
    std::vector<std::thread> retries;
};

TEST_F(BrokerOmsTest, LoginSendsTheStandingQueriesAndFillsFundsByCurrency)
{
    login("A1001", "pw-a");
    EXPECT_EQ(events.last("login"), QStringLiteral("0"));
    ASSERT_TRUE(events.waitFor("assets"));
    ASSERT_TRUE(events.waitFor("entrustList"));
    ASSERT_TRUE(events.waitFor("tradeList"));
    ASSERT_TRUE(events.waitFor("conditionList"));

    // Orders, trades, funds, condition orders: in this order, nothing else after the login.
    std::vector<int32_t> after;
    bool seenLogin = false;
    for (const auto& p : server->received()) {
        if (!p.decoded) continue;
        if (p.msgId == kLoginMsg) seenLogin = true;
        else if (seenLogin) after.push_back(p.msgId);
    }
    EXPECT_EQ(after, (std::vector<int32_t>{0x100052, 0x100056, 0x100104, 0x1100008}));

    const AssetsMap assets = channel->getAssets();
    EXPECT_DOUBLE_EQ(assets.value(StockMarketHKD).cash, 600000);
    EXPECT_DOUBLE_EQ(assets.value(StockMarketUSD).cash, 40000);
    EXPECT_DOUBLE_EQ(assets.value(StockMarketCNY).cash, 50000);
    // The whole account (HKD 966,000) expressed in US dollars.
    EXPECT_NEAR(assets.value(StockMarketUSTotal).availableFund, 966000 / 7.8, 1e-6);
}

TEST_F(BrokerOmsTest, OrdersFillCancelAndRejectThroughTheCaches)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));

    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 1000, 300.0)), 0);
    ASSERT_TRUE(events.waitFor("entrustRtn", 1));
    ASSERT_EQ(channel->getEntrustList().size(), 1);
    const QString id = channel->getEntrustList().front().orderId;
    EXPECT_EQ(entrust(id).status, QV::ORDER_STATUS_NEW);
    EXPECT_EQ(entrust(id).exchange, 7);

    ASSERT_TRUE(server->fill(id.toStdString(), 400, 300.0));
    ASSERT_TRUE(events.waitFor("tradeOver", 1));
    ASSERT_TRUE(eventually([&] { return entrust(id).status == QV::ORDER_STATUS_PARTIALLY_FILLED; }));
    EXPECT_DOUBLE_EQ(entrust(id).tradedVolume, 400);

    ASSERT_TRUE(server->fill(id.toStdString(), 600, 301.0));
    ASSERT_TRUE(events.waitFor("tradeOver", 2));
    ASSERT_TRUE(eventually([&] { return entrust(id).status == QV::ORDER_STATUS_FILLED; }));
    EXPECT_NEAR(entrust(id).averagePrice, (400 * 300.0 + 600 * 301.0) / 1000, 1e-9);
    EXPECT_EQ(channel->getTradeList().size(), 2);
    EXPECT_EQ(entrust(id).updateTimeText.isEmpty(), false);

    // A second order, cancelled.
    ASSERT_EQ(channel->reqOrderBuySell(order("00005", QV::EXCHANGE_HKEX, 400, 60.0)), 0);
    ASSERT_TRUE(eventually([&] { return channel->getEntrustList().size() == 2; }));
    const QString second = channel->getEntrustList().back().orderId;
    TradeEntrustCancelData cancel;
    cancel.account = QStringLiteral("A1001");
    cancel.orderIds = {second};
    EXPECT_EQ(channel->reqEntrustCacnel(cancel), 0);
    ASSERT_TRUE(events.waitFor("cancel"));
    EXPECT_EQ(events.last("cancel"), QStringLiteral("0"));
    ASSERT_TRUE(eventually([&] { return entrust(second).status == QV::ORDER_STATUS_CANCELED; }));

    // Refused by the server: the order system's text for its error number.
    ASSERT_EQ(channel->reqOrderBuySell(order("00005", QV::EXCHANGE_HKEX, 0, 60.0)), 0);
    ASSERT_TRUE(events.waitFor("rejected"));
    EXPECT_EQ(events.last("rejected"), QStringLiteral("volume refused (1004)"));

    // The position of the filled order, sellable on the ticket.
    TradePositionReqData q;
    q.account = QStringLiteral("A1001");
    ASSERT_EQ(channel->reqPositionList(q), 0);
    ASSERT_TRUE(events.waitFor("positionList"));
    qint64 total = -1;
    const auto sell = channel->getPositionSell(QStringLiteral("00700"), 7, total);
    EXPECT_EQ(sell.first, 1000);
    EXPECT_DOUBLE_EQ(sell.second, 301.0);
    EXPECT_EQ(total, 1000);
}

// The orders this terminal sent are known by the ids their reports brought, whether the
// acceptance came before the report or not; other ids are not, and a logout forgets them.
TEST_F(BrokerOmsTest, TheTerminalsOwnOrdersAreKnownByTheirReports)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 1000, 300.0)), 0);
    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 1000, 300.0)), 0);
    ASSERT_TRUE(eventually([&] { return channel->getEntrustList().size() == 2; }));
    ASSERT_TRUE(eventually([&] { return channel->ordersAwaitingAnswer() == 0; }));
    for (const TradeEntrustNodeData& d : channel->getEntrustList())
        EXPECT_TRUE(channel->isOwnOrder(d.orderId)) << d.orderId.toStdString();
    EXPECT_FALSE(channel->isOwnOrder(QStringLiteral("elsewhere-1")));
    const QString id = channel->getEntrustList().front().orderId;
    channel->forgetAwaitedOrders();
    EXPECT_FALSE(channel->isOwnOrder(id));
}

// An order sent into an order system that has gone silent (frozen, its link open) is not
// failed: past its answer limit its outcome is said unknown and the link flagged silent; it is
// followed, and its answer after the stall ends the wait and the flag. An order whose answer
// comes in time is never said unknown; a lost link leaves an awaited order unknown at once.
TEST_F(BrokerOmsTest, AnOrderIntoASilentOrderSystemIsUnknownPastItsLimitAndFollowedToItsAnswer)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    std::atomic<qint64> now{0};
    channel->setAnswerClock([&] { return now.load(); });
    channel->setAnswerLimit(10000);
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderAwaiting, channel,
        [this](int id, QString) { events.add("awaiting", QString::number(id)); }, Qt::DirectConnection));
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderOutcomeUnknown, channel,
        [this](int id, QString text) { events.add("unknown", QString::number(id) + "|" + text); }, Qt::DirectConnection));
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderAnswered, channel,
        [this](int id, int error, bool wasUnknown, QString) {
            events.add("answered", QStringLiteral("%1|%2|%3").arg(id).arg(error).arg(wasUnknown));
        }, Qt::DirectConnection));
    std::mutex statusMutex;
    std::vector<int> statuses;
    boost::signals2::scoped_connection status = channel->m_serviceStatusSignal.connect([&](MsgServiceStatus& s) {
        std::lock_guard<std::mutex> lock(statusMutex);
        if (s.type == 2) statuses.push_back(s.state);
    });
    auto statesSeen = [&] {
        std::lock_guard<std::mutex> lock(statusMutex);
        return statuses;
    };

    // Answered in time.
    const size_t assetsBefore = events.count("assets");
    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 100, 300.0)), 0);
    ASSERT_TRUE(events.waitFor("answered"));
    // What the answer sets off (the order's report, the funds read after it) comes in before the
    // stall: a package written before it would end the silence the test waits for.
    ASSERT_TRUE(events.waitFor("entrustRtn"));
    ASSERT_TRUE(events.waitFor("assets", assetsBefore + 1));
    now = 60000;
    channel->checkAnswerDeadlines();
    EXPECT_EQ(events.count("unknown"), 0u);
    EXPECT_EQ(channel->ordersAwaitingAnswer(), 0);

    server->setStalled(true);
    const reqOrderdata stalled = order("00700", QV::EXCHANGE_HKEX, 200, 300.2);
    ASSERT_EQ(channel->reqOrderBuySell(stalled), 0);
    ASSERT_EQ(events.count("awaiting"), 2u);
    const QString id = events.last("awaiting");
    EXPECT_TRUE(channel->awaitsAnswer(stalled));
    now = 60000 + 9999;
    channel->checkAnswerDeadlines();
    EXPECT_EQ(events.count("unknown"), 0u) << "said unknown before its limit";
    EXPECT_FALSE(channel->tradeLinkSilent());
    now = 60000 + 10000;
    channel->checkAnswerDeadlines();
    ASSERT_EQ(events.count("unknown"), 1u);
    EXPECT_EQ(events.last("unknown").section('|', 0, 0), id);
    EXPECT_TRUE(events.last("unknown").contains(QStringLiteral("00700 200")));
    EXPECT_TRUE(channel->tradeLinkSilent());
    EXPECT_EQ(statesSeen(), std::vector<int>{3});
    channel->checkAnswerDeadlines();
    EXPECT_EQ(events.count("unknown"), 1u) << "said twice";
    EXPECT_EQ(events.count("rejected"), 0u) << "an order without an answer was reported as failed";
    EXPECT_EQ(channel->ordersAwaitingAnswer(), 1);

    server->setStalled(false);
    ASSERT_TRUE(events.waitFor("answered", 2));
    EXPECT_EQ(events.last("answered"), id + "|0|1");
    EXPECT_FALSE(channel->tradeLinkSilent());
    EXPECT_EQ(statesSeen(), (std::vector<int>{3, 2}));
    ASSERT_TRUE(eventually([&] { return channel->getEntrustList().size() == 2; }));
    EXPECT_EQ(channel->ordersAwaitingAnswer(), 0);

    // The link goes while an answer is awaited: unknown at once, not failed.
    server->setStalled(true);
    ASSERT_EQ(channel->reqOrderBuySell(order("00005", QV::EXCHANGE_HKEX, 400, 60.0)), 0);
    const size_t unknownBefore = events.count("unknown");
    server->dropClients();
    ASSERT_TRUE(events.waitFor("unknown", unknownBefore + 1));
    EXPECT_EQ(events.last("unknown").section('|', 0, 0), events.last("awaiting"));
    EXPECT_EQ(events.count("rejected"), 0u);
    server->setStalled(false);
    // The order list read at the login again lacks it (it never reached the order system):
    // the wait ends, so it cannot take the report of a later order alike.
    EXPECT_TRUE(eventually([&] { return channel->ordersAwaitingAnswer() == 0; }, std::chrono::seconds(30)));
    // Said, so that its unknown box closes with its row; the wait ends before the signal is
    // raised, so the signal is waited for too.
    ASSERT_TRUE(events.waitFor("answered", 3));
    EXPECT_EQ(events.count("answered"), 3u);
    EXPECT_EQ(events.last("answered"),
              events.last("awaiting") + QStringLiteral("|%1|1").arg(OMSTradeChannel::kNotOnOrderList));
    channel->setAnswerClock(nullptr);
    channel->setAnswerLimit(OMSTradeChannel::kAnswerLimitMs);
}

// A cancel or a change into an order system gone silent tells the silent link as an order does,
// also when no order awaits its answer; their answers after the stall end it.
TEST_F(BrokerOmsTest, ACancelOrChangeIntoASilentOrderSystemFlagsTheLinkSilent)
{
    QString id;
    ASSERT_NO_FATAL_FAILURE(loginWithOneWorkingOrder(id));
    std::atomic<qint64> now{0};
    channel->setAnswerClock([&] { return now.load(); });
    channel->setAnswerLimit(10000);
    std::atomic<int> cancelAnswers{0};
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigRespEntrustCancelOf, channel,
        [&](QString, int, QV::RspInfoField) { ++cancelAnswers; }, Qt::DirectConnection));
    std::atomic<int> changeAnswers{0};
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigRespEntrustUpdateOf, channel,
        [&](QString, int, QV::RspInfoField) { ++changeAnswers; }, Qt::DirectConnection));
    struct Case {
        const char* name;
        std::function<int()> send;
        std::atomic<int>* answers;
    };
    TradeEntrustCancelData cancel;
    cancel.account = QStringLiteral("A1001");
    cancel.orderIds = {id};
    TradeEntrustUpdateData change;
    change.account = QStringLiteral("A1001");
    change.orderId = id;
    change.price = 300.2;
    change.volume = 1000;
    const Case cases[] = {{"change", [&] { return channel->reqEntrustUpdate(change); }, &changeAnswers},
                          {"cancel", [&] { return channel->reqEntrustCacnel(cancel); }, &cancelAnswers}};
    for (const Case& c : cases) {
        server->setStalled(true);
        const int before = c.answers->load();
        ASSERT_EQ(c.send(), 0) << c.name;
        now += 9999;
        channel->checkAnswerDeadlines();
        EXPECT_FALSE(channel->tradeLinkSilent()) << c.name << " said silent before its limit";
        now += 1;
        channel->checkAnswerDeadlines();
        EXPECT_TRUE(channel->tradeLinkSilent()) << c.name;
        EXPECT_EQ(channel->ordersAwaitingAnswer(), 0) << c.name;
        server->setStalled(false);
        ASSERT_TRUE(eventually([&] { return c.answers->load() == before + 1; })) << c.name;
        EXPECT_TRUE(eventually([&] { return !channel->tradeLinkSilent(); })) << c.name;
        // Answered: nothing overdue is left to tell.
        now += 60000;
        channel->checkAnswerDeadlines();
        EXPECT_FALSE(channel->tradeLinkSilent()) << c.name;
    }
    channel->setAnswerClock(nullptr);
    channel->setAnswerLimit(OMSTradeChannel::kAnswerLimitMs);
}

// A whole order list asked before an order left says nothing of that order: it does not end the
// wait of the order of unknown outcome, whose answer after the list still reaches the trader.
TEST_F(BrokerOmsTest, AnOlderOrderListKeepsAnOrderOfUnknownOutcomeAwaited)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    std::atomic<qint64> now{0};
    channel->setAnswerClock([&] { return now.load(); });
    channel->setAnswerLimit(10000);
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderAnswered, channel,
        [this](int id, int error, bool wasUnknown, QString) {
            events.add("answered", QStringLiteral("%1|%2|%3").arg(id).arg(error).arg(wasUnknown));
        }, Qt::DirectConnection));
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderAwaiting, channel,
        [this](int id, QString) { events.add("awaiting", QString::number(id)); }, Qt::DirectConnection));
    const size_t lists = events.count("entrustList");
    server->setStalled(true);
    TradeEntrustReqData ask;
    ask.account = QStringLiteral("A1001");
    ASSERT_EQ(channel->repEntrushList(ask), 0);
    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 300, 301.0)), 0);
    const QString id = events.last("awaiting");
    now += 10000;
    channel->checkAnswerDeadlines();
    server->setStalled(false);
    ASSERT_TRUE(events.waitFor("entrustList", lists + 1));
    ASSERT_TRUE(events.waitFor("answered")) << "the older list ended the wait: the answer found nothing";
    EXPECT_EQ(events.last("answered"), id + "|0|1");

    channel->setAnswerClock(nullptr);
    channel->setAnswerLimit(OMSTradeChannel::kAnswerLimitMs);
}

// The row of an order sent and not yet reported reads the order system's clock, as the rows of
// its reports do, whatever zone the machine is in.
TEST_F(BrokerOmsTest, ASentOrdersRowReadsTheOrderSystemsClock)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    tzset();
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderAwaiting, channel,
        [this](int id, QString) { events.add("awaiting", QString::number(id)); }, Qt::DirectConnection));
    server->setStalled(true);
    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 100, 300.0)), 0);
    TradeEntrustNodeData row;
    ASSERT_TRUE(channel->awaitedOrder(events.last("awaiting").toInt(), &row));
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).addSecs(8 * 3600);
    const QStringList near{wall.addSecs(-60).toString(QStringLiteral("MM-dd hh:mm")),
                           wall.toString(QStringLiteral("MM-dd hh:mm"))};
    EXPECT_TRUE(near.contains(row.insertTimeText.left(11))) << row.insertTimeText.toStdString();
    server->setStalled(false);
    if (zone.isNull()) qunsetenv("TZ");
    else qputenv("TZ", zone);
    tzset();
}

// A refused order is explained by the order system's text and number, and its row keeps the
// order's own kind and the time it was refused, whatever the market.
TEST_F(BrokerOmsTest, ARefusedOrderNamesItsErrorAndKeepsItsKindAndTime)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    OmsErrorMessage::loadData(QStringLiteral("30061"), QStringLiteral("price outside the limits"));
    server->setRequestError(QV::MSG_REQ_ORDER_INSERT, 3006, "price check", 1);
    reqOrderdata o = order("600000", QV::EXCHANGE_SSE, 100, 5.01);
    o.priceLevel = 1; // a plain limit order
    ASSERT_EQ(channel->reqOrderBuySell(o), 0);
    ASSERT_TRUE(events.waitFor("rejected"));
    EXPECT_EQ(events.last("rejected"), QStringLiteral("price outside the limits (3006)"));
    ASSERT_TRUE(events.waitFor("entrustRtn"));
    const TradeEntrustNodeData row = channel->getEntrustList().value(0);
    EXPECT_EQ(row.status, QV::ORDER_STATUS_REJECTED);
    EXPECT_EQ(row.orderTypeText, OmsTypeChange::orderTypeToString(QV::ORDER_TYPE_LIMIT, QV::TIF_DAY, static_cast<QV::PriceLevelType>(1)));
    EXPECT_TRUE(row.insertTime.isValid());
    EXPECT_NE(row.insertTime.time(), QTime(0, 0)) << row.insertTimeText.toStdString();
    EXPECT_GE(row.insertTime.date(), QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date().addDays(-1));
}

// A login the user gave up (the dialog closed) before its answer: a late success is logged out
// again and reported to nobody; the next login is reported as usual.
TEST_F(BrokerOmsTest, ALateAnswerToAGivenUpLoginIsLoggedOut)
{
    server->setStalled(true);
    ASSERT_EQ(channel->reqLogin(QStringLiteral("A1001"), QStringLiteral("pw-a")), 0);
    channel->abandonLogin();
    const size_t logouts = countMsg(*server, QV::MSG_REQ_USER_LOGOUT);
    server->setStalled(false);
    ASSERT_TRUE(eventually([&] { return countMsg(*server, QV::MSG_REQ_USER_LOGOUT) == logouts + 1; }))
        << "the late success stayed logged in";
    EXPECT_EQ(events.count("login"), 0u);
    login("A1001", "pw-a");
    EXPECT_EQ(events.last("login"), QStringLiteral("0"));
}

TEST_F(BrokerOmsTest, ChangeAndCancelAnswersNameTheirOrder)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 1000, 300.0)), 0);
    ASSERT_EQ(channel->reqOrderBuySell(order("00005", QV::EXCHANGE_HKEX, 400, 60.0)), 0);
    ASSERT_TRUE(eventually([&] { return channel->getEntrustList().size() == 2; }));
    const QString first = channel->getEntrustList().front().orderId;
    const QString second = channel->getEntrustList().back().orderId;
    std::mutex m;
    std::vector<std::pair<QString, int>> updates, cancels;
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigRespEntrustUpdateOf, channel,
        [&](QString id, int, QV::RspInfoField i) {
            std::lock_guard<std::mutex> lock(m);
            updates.emplace_back(id, i.ErrorID);
        }, Qt::DirectConnection));
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigRespEntrustCancelOf, channel,
        [&](QString id, int, QV::RspInfoField i) {
            std::lock_guard<std::mutex> lock(m);
            cancels.emplace_back(id, i.ErrorID);
        }, Qt::DirectConnection));
    // The first change is refused, the second taken: each answer names its own order.
    server->setRequestError(QV::MSG_REQ_ORDER_UPDATE, 3006, "refused", 1);
    TradeEntrustUpdateData u;
    u.account = QStringLiteral("A1001");
    u.orderId = first;
    u.price = 301;
    u.volume = 1000;
    ASSERT_EQ(channel->reqEntrustUpdate(u), 0);
    u.orderId = second;
    u.price = 61;
    u.volume = 400;
    ASSERT_EQ(channel->reqEntrustUpdate(u), 0);
    TradeEntrustCancelData cancel;
    cancel.account = QStringLiteral("A1001");
    cancel.orderIds = {QStringLiteral("no-such-order")};
    ASSERT_EQ(channel->reqEntrustCacnel(cancel), 0);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(m);
        return updates.size() == 2 && cancels.size() == 1;
    }));
    std::lock_guard<std::mutex> lock(m);
    std::map<QString, int> byOrder(updates.begin(), updates.end());
    EXPECT_EQ(byOrder[first], 3006);
    EXPECT_EQ(byOrder[second], 0);
    EXPECT_EQ(cancels[0].first, QStringLiteral("no-such-order"));
    EXPECT_EQ(cancels[0].second, OmsServer::kOrderNotFound);
}

// Two orders alike, the first accepted and its report late: that report is the first order's,
// not the end of the second one's wait, which still learns its own outcome.
TEST_F(BrokerOmsTest, TheLateReportOfAnAcceptedOrderIsNotTakenForALaterOrderAlike)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    server->setStalled(true);
    const reqOrderdata o = order("00700", QV::EXCHANGE_HKEX, 100, 300.0);
    int first = 0, second = 0;
    ASSERT_EQ(channel->reqOrderBuySell(o, false, &first), 0);
    ASSERT_EQ(channel->reqOrderBuySell(o, false, &second), 0);
    ASSERT_GT(second, first);
    // The order system's answer to the first, then (after the second left) its report.
    channel->rtnOrderBuySell(first, QV::RspInfoField{});
    EXPECT_FALSE(channel->awaitsRequest(first));
    channel->respEntrustRtn(report("R-FIRST", o));
    EXPECT_TRUE(channel->awaitsRequest(second)) << "the first order's report ended the second one's wait";
    EXPECT_TRUE(channel->isOwnOrder(QStringLiteral("R-FIRST")));
    channel->respEntrustRtn(report("R-SECOND", o));
    EXPECT_FALSE(channel->awaitsRequest(second));
}

// Each change (and cancel) is awaited under its own number: the answer of a change that went
// unknown does not end the wait of the change sent after it, which still tells a silent link;
// the answers carry the numbers the requests went under.
TEST_F(BrokerOmsTest, EachChangeIsAwaitedUnderItsOwnNumber)
{
    QString id;
    ASSERT_NO_FATAL_FAILURE(loginWithOneWorkingOrder(id));
    std::atomic<qint64> now{0};
    channel->setAnswerClock([&] { return now.load(); });
    channel->setAnswerLimit(10000);
    std::mutex m;
    std::vector<int> answered;
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigRespEntrustUpdateOf, channel,
        [&](QString, int seq, QV::RspInfoField) {
            std::lock_guard<std::mutex> lock(m);
            answered.push_back(seq);
        }, Qt::DirectConnection));
    server->setStalled(true);
    TradeEntrustUpdateData change;
    change.account = QStringLiteral("A1001");
    change.orderId = id;
    change.price = 300.2;
    change.volume = 1000;
    change.requestId = OMSTradeChannel::newRequestId();
    const int one = change.requestId;
    ASSERT_EQ(channel->reqEntrustUpdate(change), 0);
    now += 10000;
    channel->checkAnswerDeadlines();
    ASSERT_TRUE(channel->tradeLinkSilent());
    // The repeat goes; then the first one's answer arrives, late.
    change.requestId = OMSTradeChannel::newRequestId();
    const int two = change.requestId;
    ASSERT_EQ(channel->reqEntrustUpdate(change), 0);
    QV::RspInfoField ok{};
    mgr->m_sigRspOrderUpdateOf(id.toStdString(), one, ok);
    channel->respEntrustUpdate(ok);
    ASSERT_FALSE(channel->tradeLinkSilent());
    now += 10000;
    channel->checkAnswerDeadlines();
    EXPECT_TRUE(channel->tradeLinkSilent()) << "the first change's answer ended the wait of the second";
    server->setStalled(false);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(m);
        return std::count(answered.begin(), answered.end(), two) == 1;
    }));
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(std::count(answered.begin(), answered.end(), one), 2) << "the order system's own answer of the first";
}

// The answer that comes while the limit runs out is said after the outcome unknown, never
// before it (an unknown box after the answer would stay for ever).
TEST_F(BrokerOmsTest, AnAnswerAtTheLimitIsToldAfterTheUnknownOutcome)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    std::atomic<qint64> now{0};
    channel->setAnswerClock([&] { return now.load(); });
    channel->setAnswerLimit(10000);
    followAwaited();
    server->setStalled(true);
    int id = 0;
    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 100, 300.0), false, &id), 0);
    // The answer arrives on the dispatch thread just as the limit is found passed.
    std::thread answer;
    std::atomic<bool> answerDone{false};
    boost::signals2::scoped_connection hook = channel->m_serviceStatusSignal.connect([&](MsgServiceStatus& s) {
        if (s.type != 2 || s.state != 3 || answer.joinable()) return;
        answer = std::thread([&] {
            channel->rtnOrderBuySell(id, QV::RspInfoField{});
            answerDone = true;
        });
        // Long enough for an answer that nothing holds back to be said first.
        for (int i = 0; i < 40 && !answerDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    now = 10000;
    channel->checkAnswerDeadlines();
    ASSERT_TRUE(answer.joinable());
    answer.join();
    EXPECT_EQ(events.all("told"), (QStringList{QStringLiteral("unknown %1").arg(id),
                                              QStringLiteral("answered %1 0 1").arg(id)}));
    server->setStalled(false);
}

// A link found silent and then lost is not silent any more: the flag goes, and says so.
TEST_F(BrokerOmsTest, ASilentLinkThatIsLostIsNoLongerSaidSilent)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    std::atomic<qint64> now{0};
    channel->setAnswerClock([&] { return now.load(); });
    channel->setAnswerLimit(10000);
    followAwaited();
    server->setStalled(true);
    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 100, 300.0)), 0);
    now = 10000;
    channel->checkAnswerDeadlines();
    ASSERT_TRUE(channel->tradeLinkSilent());
    ASSERT_EQ(events.all("silent"), QStringList{QStringLiteral("1")});
    server->dropClients();
    ASSERT_TRUE(events.waitFor("silent", 2)) << "the flag went without a word";
    EXPECT_EQ(events.last("silent"), QStringLiteral("0"));
    EXPECT_FALSE(channel->tradeLinkSilent());
    server->setStalled(false);
}

// Condition and loan requests cut by a lost link are settled by the lists read after the login
// again, as plain orders are: what the list lacks never reached the order system, a cancel of
// an order the list shows still waiting did not happen; a loan refusal that comes only as its
// push ends its order's wait.
TEST_F(BrokerOmsTest, ConditionAndLoanRequestsCutByALostLinkAreSettledByTheLists)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("conditionList"));
    followAwaited();
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigConditionCancelAnswered, channel,
        [this](QString id, int error) { events.add("cancelAnswered", id + "|" + QString::number(error)); },
        Qt::DirectConnection));
    reqCondOrderdata c;
    std::strncpy(c.code, "00700", sizeof c.code - 1);
    c.exchange = QV::EXCHANGE_HKEX;
    c.volume = 100;
    c.price = 290;
    c.triggerPrice = 295;
    c.conditionType = QV::COND_ORDER_STOP;
    c.priceReference = '0';
    c.compareOperator = '3';
    c.side = QV::DIRECTION_SELL;
    std::strncpy(c.remark, "20261228165800001", sizeof c.remark - 1);
    ASSERT_EQ(channel->reqConditionOrder(1, c), 0);
    ASSERT_TRUE(events.waitFor("conditionRtn"));
    const QString placed = channel->getCondition().front().conditionOrderId;

    // A loan order refused by its push alone.
    QV::ReqStockLoanOrderInsert loan;
    std::memset(&loan, 0, sizeof loan);
    loan.Exch = QV::EXCHANGE_US;
    std::strncpy(loan.Code, "AAPL", sizeof loan.Code - 1);
    std::strncpy(loan.ClOrdID, "LOAN-REFUSED", sizeof loan.ClOrdID - 1);
    loan.Vol = 100;
    server->setStalled(true);
    int refused = 0;
    ASSERT_EQ(channel->reqInsertStockLoanOrder(loan, &refused), 0);
    QV::StockLoanOrderInsertError push;
    std::memset(&push, 0, sizeof push);
    std::memcpy(&push, &loan, sizeof loan);
    push.ErrID = 1004;
    mgr->onRtnStockLoanOrderInsertError(&push);
    EXPECT_FALSE(channel->awaitsRequest(refused)) << "the refusal's push ended nothing";
    EXPECT_EQ(events.last("told"), QStringLiteral("answered %1 1004 0").arg(refused));

    // Into the frozen order system, then the link goes.
    std::strncpy(c.remark, "20261228165800002", sizeof c.remark - 1);
    int condition = 0, cancel = 0, loanId = 0;
    ASSERT_EQ(channel->reqConditionOrder(1, c, &condition), 0);
    ASSERT_EQ(channel->reqConditionCancel({QStringLiteral("A1001"), placed}, &cancel), 0);
    std::memset(loan.ClOrdID, 0, sizeof loan.ClOrdID);
    ASSERT_EQ(channel->reqInsertStockLoanOrder(loan, &loanId), 0);
    server->dropClients();
    ASSERT_TRUE(server->waitForNoClients());
    server->setStalled(false);
    ASSERT_TRUE(events.waitFor("told", 5));
    const size_t lists = events.count("conditionList");
    ASSERT_TRUE(events.waitFor("conditionList", lists + 1, std::chrono::seconds(30)));
    EXPECT_TRUE(eventually([&] {
        return !channel->awaitsRequest(condition) && !channel->awaitsRequest(cancel) && !channel->awaitsRequest(loanId);
    }, std::chrono::seconds(10))) << channel->awaitsRequest(condition) << channel->awaitsRequest(cancel)
                                  << channel->awaitsRequest(loanId);
    const QStringList told = events.all("told");
    EXPECT_TRUE(told.contains(QStringLiteral("answered %1 %2 1").arg(condition).arg(OMSTradeChannel::kNotOnOrderList)))
        << told.join(',').toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("answered %1 %2 1").arg(loanId).arg(OMSTradeChannel::kNotOnOrderList)))
        << told.join(',').toStdString();
    EXPECT_EQ(events.last("cancelAnswered"), placed + "|" + QString::number(OMSTradeChannel::kNotOnOrderList));
}

TEST_F(BrokerOmsTest, FillsAskForFundsAtMostOnceInFlightAndOnceQueued)
{
    // The refresh goes out without its delay.
    mgr->setFundsRefresh([](std::chrono::milliseconds, std::function<void()> task) { task(); },
                         std::chrono::milliseconds(0));
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("assets"));
    // The funds answer stays out, so the first refresh stays in flight while the reports come.
    server->setSilent(true);
    const size_t before = countMsg(*server, 0x100104);
    QV::TradeField fill;
    std::memset(&fill, 0, sizeof fill);
    fill.Exch = QV::EXCHANGE_HKEX;
    std::strncpy(fill.Code, "00700", sizeof fill.Code - 1);
    for (int i = 0; i < 10; ++i) {
        std::snprintf(fill.TrdID, sizeof fill.TrdID, "T%d", i);
        mgr->onRtnTrade(&fill);
    }
    // A later request marks the end of what was sent before it.
    const size_t orders = countMsg(*server, 0x100052);
    QV::QryOrderField marker{};
    ASSERT_EQ(mgr->reqQryOrder(&marker), 0);
    ASSERT_TRUE(server->waitForMessage(0x100052, orders + 1));
    EXPECT_EQ(countMsg(*server, 0x100104) - before, 1u);
    EXPECT_EQ(channel->getTradeList().size(), 10);
    server->setSilent(false);
}

TEST_F(BrokerOmsTest, WrongPasswordAndRefusalReachThePage)
{
    login("A1001", "wrong");
    EXPECT_EQ(events.last("login"), QString::number(OmsServer::kBadLogin));

    server->setLoginAnswer(5, 1);
    login("A1001", "pw-a");
    EXPECT_EQ(events.last("login"), QStringLiteral("5"));
    // A refused login is not repeated by the next connect: the account would lock.
    const size_t logins = countMsg(*server, kLoginMsg);
    mgr->onConnected();
    EXPECT_EQ(mgr->sendAllQryRequest(), -4);
    EXPECT_EQ(countMsg(*server, kLoginMsg), logins);
}

TEST_F(BrokerOmsTest, AnswerSixRetriesWithAGrowingBoundedBackOff)
{
    std::mutex m;
    std::vector<long long> delays;
    mgr->setScheduler([&](std::chrono::milliseconds delay, std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(m);
            delays.push_back(delay.count());
        }
        retries.emplace_back(std::move(task)); // run at once: the test drives the clock
    });
    server->setLoginAnswer(6, 3);
    login("A1001", "pw-a");
    EXPECT_EQ(events.last("login"), QStringLiteral("0"));
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(delays, (std::vector<long long>{250, 500, 1000}));
    }
    EXPECT_EQ(countMsg(*server, kLoginMsg), 4u);

    // Past the bound the answer reaches the page instead of another retry.
    server->setLoginAnswer(6, 100);
    login("A1001", "pw-a");
    EXPECT_EQ(events.last("login"), QStringLiteral("6"));
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(delays.size(), 3u + OMSManager::kMaxRelogins);
    EXPECT_EQ(delays.back(), 8000);
}

TEST_F(BrokerOmsTest, AReconnectLogsInAgainWithTheStoredUser)
{
    login("A1001", "pw-a");
    const size_t logins = countMsg(*server, kLoginMsg);
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    mgr->onDisconnected(-2);
    mgr->onConnected();
    ASSERT_TRUE(eventually([&] { return countMsg(*server, kLoginMsg) == logins + 1; }));
    // The page is not told again; the service state says connected.
    ASSERT_TRUE(eventually([&] { return server->loginsAccepted() >= 2; }));
    EXPECT_EQ(events.count("login"), 1u);
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
}

// The client's own stop ends the link without an error line; a lost link is an error.
TEST_F(BrokerOmsTest, AStopOfOurOwnIsNoErrorALostLinkIs)
{
    const std::string file = ::testing::TempDir() + "oms-disconnect-" + std::to_string(::getpid()) + ".log";
    std::remove(file.c_str());
    ::setenv("QV_TEST_LOG_FILE", file.c_str(), 1);
    QV::Base::Common::Log::uninit(); // whatever an earlier test configured
    QV::Base::Common::Log::init(QV_TEST_DATA_DIR "/webservices/log-config.xml");
    mgr->onDisconnected(-4);
    mgr->onDisconnected(-2);
    QV::Base::Common::Log::uninit();
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("Disconnected... reason:") != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("INFO ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("reason:-4"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("ERROR ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("reason:-2"), std::string::npos) << lines[1];
    std::remove(file.c_str());
}

TEST_F(BrokerOmsTest, ALinkLostMidQueryEndsTheQueryOnce)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 100, 300.0)), 0);
    ASSERT_TRUE(events.waitFor("entrustRtn", 3));
    const size_t lists = events.count("entrustList");

    server->dropNextQueryMidway();
    TradeEntrustReqData q;
    q.account = QStringLiteral("A1001");
    ASSERT_EQ(channel->repEntrushList(q), 0);
    ASSERT_TRUE(eventually([&] { return !mgr->isConnected(); }));
    // The link's thread marks the link lost first, then ends the queries and empties the
    // caches of the session, which is gone.
    EXPECT_TRUE(eventually([&] { return mgr->pendingQueries() == 0 && channel->getEntrustList().isEmpty(); }));
    EXPECT_EQ(events.count("entrustList"), lists);

    // Requests now answer at once, on this thread.
    EXPECT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 100, 300.0)), -2);
    EXPECT_EQ(events.last("rejected"), QStringLiteral("trading server not connected"));
}

// Order events come in bursts (a fill is a trade and an order report; the backend reports
// orders several a second): the funds are asked once per burst, after a short delay; events
// while its answer is awaited ask once more after it, never a pile. Only a fill or a sell
// order can move the positions.
TEST_F(BrokerOmsTest, ABurstOfOrderEventsAsksForTheFundsOnce)
{
    std::mutex m;
    std::vector<std::function<void()>> due;
    std::vector<long long> delays;
    mgr->setFundsRefresh(
        [&](std::chrono::milliseconds delay, std::function<void()> task) {
            std::lock_guard<std::mutex> lock(m);
            delays.push_back(delay.count());
            due.push_back(std::move(task));
        },
        std::chrono::milliseconds(300));
    const auto waiting = [&] {
        std::lock_guard<std::mutex> lock(m);
        return due.size();
    };
    const auto runDue = [&] {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(m);
            now.swap(due);
        }
        for (auto& task : now) task();
        return now.size();
    };
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("assets"));
    ASSERT_TRUE(events.waitFor("entrustList"));
    const size_t asked = countMsg(*server, QV::MSG_REQ_QRY_ACCOUNT);
    channel->takePositionsMoved();

    // A buy order's report: the funds change, the positions do not.
    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 900, 300.0)), 0);
    ASSERT_TRUE(events.waitFor("entrustRtn", 1));
    EXPECT_FALSE(channel->takePositionsMoved());
    // Three fills of it: six events more, one refresh waiting for its delay.
    const std::string id = channel->getEntrustList().front().orderId.toStdString();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(server->fill(id, 300, 300.0));
    ASSERT_TRUE(events.waitFor("tradeOver", 3));
    ASSERT_TRUE(eventually([&] { return entrust(QString::fromStdString(id)).status == QV::ORDER_STATUS_FILLED; }));
    EXPECT_TRUE(channel->takePositionsMoved());
    EXPECT_EQ(waiting(), 1u);
    EXPECT_EQ(delays, std::vector<long long>{300});
    EXPECT_EQ(countMsg(*server, QV::MSG_REQ_QRY_ACCOUNT), asked) << "nothing before the delay";

    // The delay over: one query, whose answer the server holds while more events come.
    const size_t answers = events.count("assets");
    server->setStalled(true);
    EXPECT_EQ(runDue(), 1u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mgr->sendQryPositionAndAccountRequest(), 0);
    EXPECT_EQ(waiting(), 0u) << "held until the answer";
    server->setStalled(false);
    ASSERT_TRUE(events.waitFor("assets", answers + 1));
    // The events of the wait: one refresh more, after its own delay.
    ASSERT_TRUE(eventually([&] { return waiting() == 1u; }));
    EXPECT_EQ(runDue(), 1u);
    ASSERT_TRUE(events.waitFor("assets", answers + 2));
    EXPECT_EQ(countMsg(*server, QV::MSG_REQ_QRY_ACCOUNT), asked + 2);
    EXPECT_EQ(waiting(), 0u);
}

// Two answers coming in the other order than their requests: the older request's figures,
// shown after the newer ones, would take the screen back in time, and are dropped.
TEST_F(BrokerOmsTest, AnOlderAnswerNeverReplacesTheFiguresOfANewerOne)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("assets"));
    ASSERT_TRUE(events.waitFor("entrustList"));
    // Every query of the login answered first: one the silent server swallowed would stay open.
    ASSERT_TRUE(eventually([&] { return mgr->pendingQueries() == 0; }));
    server->setSilent(true);
    const size_t funds = countMsg(*server, QV::MSG_REQ_QRY_ACCOUNT);
    const size_t positions = countMsg(*server, QV::MSG_REQ_QRY_POSITION);
    TradePositionReqData positionQuery;
    positionQuery.account = QStringLiteral("A1001");
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(channel->reqAssets(), 0);
        ASSERT_EQ(channel->reqPositionList(positionQuery), 0);
    }
    ASSERT_TRUE(server->waitForMessage(QV::MSG_REQ_QRY_ACCOUNT, funds + 2));
    ASSERT_TRUE(server->waitForMessage(QV::MSG_REQ_QRY_POSITION, positions + 2));
    std::map<int32_t, std::vector<int>> ids;
    for (const auto& p : server->received()) {
        if (p.decoded) ids[p.msgId].push_back(p.requestId);
    }
    const std::vector<int>& f = ids[QV::MSG_REQ_QRY_ACCOUNT];
    const std::vector<int>& q = ids[QV::MSG_REQ_QRY_POSITION];
    server->setSilent(false);

    const auto fundsAnswer = [&](int requestId, double cash) {
        QV::AccountField rows[4] = {};
        const QV::CurrencyType currencies[4] = {QV::CURRENCY_HKD, QV::CURRENCY_CNY, QV::CURRENCY_HKD, QV::CURRENCY_USD};
        for (int i = 0; i < 4; ++i) {
            rows[i].CurrencyID = currencies[i];
            rows[i].CurrencyExchangeRate = i == 3 ? 7.8 : 1;
            rows[i].AvailableFund = cash;
            rows[i].AmountD = 1;
            mgr->onRspQryAccount(requestId, i == 3, &rows[i], nullptr);
        }
    };
    const auto positionAnswer = [&](int requestId, int volume) {
        QV::PositionField row{};
        std::strncpy(row.Code, "00700", sizeof row.Code - 1);
        row.Exch = QV::EXCHANGE_HKEX;
        row.Vol = volume;
        mgr->onRspQryPosition(requestId, true, &row, nullptr);
    };
    fundsAnswer(f[f.size() - 1], 700000);
    positionAnswer(q[q.size() - 1], 1000);
    fundsAnswer(f[f.size() - 2], 100000);
    positionAnswer(q[q.size() - 2], 500);
    EXPECT_DOUBLE_EQ(channel->getAssets().value(StockMarketHKD).cash, 700000);
    ASSERT_EQ(channel->getPositionList().size(), 1);
    EXPECT_EQ(channel->getPositionList().front().volumeInt, 1000);
    EXPECT_EQ(mgr->pendingQueries(), 0u);
}

TEST_F(BrokerOmsTest, ASecondAccountSeesNothingOfTheFirst)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    ASSERT_EQ(channel->reqOrderBuySell(order("00700", QV::EXCHANGE_HKEX, 1000, 300.0)), 0);
    ASSERT_TRUE(events.waitFor("entrustRtn"));
    ASSERT_TRUE(server->fill(channel->getEntrustList().front().orderId.toStdString(), 1000, 300.0));
    ASSERT_TRUE(events.waitFor("tradeOver"));
    ASSERT_TRUE(eventually([&] { return !channel->getAssets().isEmpty(); }));

    channel->reqLogout();
    // Answers of the ended session still on their way are dropped, not cached again.
    {
        QV::RspInfoField info{};
        QV::AccountField funds{};
        funds.AvailableFund = 1000;
        channel->rtnAssetsInfo(info, {funds});
        channel->respPositionList(info, {QV::PositionField{}});
    }
    EXPECT_TRUE(channel->getEntrustList().isEmpty());
    EXPECT_TRUE(channel->getTradeList().isEmpty());
    EXPECT_TRUE(channel->getAssets().isEmpty());
    EXPECT_EQ(OMSTradeChannel::m_posinum, -1);
    const auto buy = channel->getBuy(100, 7, 10, 0, 0, false, false);
    EXPECT_EQ(buy.second.first, 0); // no funds of the previous account

    brokertest::setFundsAccount(QStringLiteral("B2002"));
    const size_t lists = events.count("entrustList");
    login("B2002", "pw-b");
    EXPECT_EQ(events.last("login"), QStringLiteral("0"));
    ASSERT_TRUE(events.waitFor("entrustList", lists + 1));
    ASSERT_TRUE(events.waitFor("tradeList"));
    EXPECT_TRUE(channel->getEntrustList().isEmpty());
    EXPECT_TRUE(channel->getTradeList().isEmpty());
    brokertest::setFundsAccount(QStringLiteral("A1001"));
}

TEST_F(BrokerOmsTest, LateAnswersToThePreviousAccountNeverReachTheNextOne)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("entrustList"));
    ASSERT_TRUE(events.waitFor("tradeList"));
    ASSERT_TRUE(events.waitFor("conditionList"));
    ASSERT_TRUE(events.waitFor("assets"));

    // The first account asks again; the server holds every answer back.
    server->setSilent(true);
    const QV::MessageIDType kinds[] = {QV::MSG_REQ_QRY_ORDER, QV::MSG_REQ_QRY_TRADE, QV::MSG_REQ_QRY_POSITION,
                                       QV::MSG_REQ_QRY_ACCOUNT, QV::MSG_REQ_QUERY_COND_ORDER_DETAIL};
    std::map<int32_t, size_t> sent;
    for (auto kind : kinds) sent[kind] = countMsg(*server, kind);
    TradeEntrustReqData entrustQuery;
    entrustQuery.account = QStringLiteral("A1001");
    TradePositionReqData positionQuery;
    positionQuery.account = QStringLiteral("A1001");
    TradeConditionReqData conditionQuery;
    conditionQuery.account = QStringLiteral("A1001");
    ASSERT_EQ(channel->repEntrushList(entrustQuery), 0);
    ASSERT_EQ(channel->reqTradeList(entrustQuery), 0);
    ASSERT_EQ(channel->reqPositionList(positionQuery), 0);
    ASSERT_EQ(channel->reqAssets(), 0);
    ASSERT_EQ(channel->reqConditionList(conditionQuery), 0);
    std::map<int32_t, int> held; // message id -> request id of the unanswered request
    for (auto kind : kinds) {
        ASSERT_TRUE(server->waitForMessage(kind, sent[kind] + 1)) << kind;
        for (const auto& p : server->received()) {
            if (p.decoded && p.msgId == kind) held[kind] = p.requestId;
        }
    }
    server->setSilent(false);

    // The second account logs in and gets its own answers.
    brokertest::setFundsAccount(QStringLiteral("B2002"));
    const size_t lists = events.count("entrustList");
    const size_t deals = events.count("tradeList");
    const size_t conditions = events.count("conditionList");
    const size_t funds = events.count("assets");
    login("B2002", "pw-b");
    ASSERT_TRUE(events.waitFor("entrustList", lists + 1));
    ASSERT_TRUE(events.waitFor("tradeList", deals + 1));
    ASSERT_TRUE(events.waitFor("conditionList", conditions + 1));
    ASSERT_TRUE(events.waitFor("assets", funds + 1));
    const auto ownBuy = channel->getBuy(100, 7, 10, 0, 0, false, false);
    const double ownCash = channel->getAssets().value(StockMarketHKD).cash;

    // Now the first account's answers come in, late.
    QV::OrderField order{};
    std::strncpy(order.Acct, "A1001", sizeof order.Acct - 1);
    std::strncpy(order.OrdID, "A-77", sizeof order.OrdID - 1);
    std::strncpy(order.Code, "00700", sizeof order.Code - 1);
    order.Exch = QV::EXCHANGE_HKEX;
    order.Volume = 1000;
    mgr->onRspQryOrder(held[QV::MSG_REQ_QRY_ORDER], true, &order, nullptr);
    QV::TradeField deal{};
    std::strncpy(deal.Acct, "A1001", sizeof deal.Acct - 1);
    std::strncpy(deal.TrdID, "T-77", sizeof deal.TrdID - 1);
    mgr->onRspQryTrade(held[QV::MSG_REQ_QRY_TRADE], true, &deal, nullptr);
    QV::PositionField position{};
    std::strncpy(position.Code, "00700", sizeof position.Code - 1);
    position.Exch = QV::EXCHANGE_HKEX;
    position.Position = 1000;
    mgr->onRspQryPosition(held[QV::MSG_REQ_QRY_POSITION], true, &position, nullptr);
    QV::AccountField rows[4] = {};
    const QV::CurrencyType currencies[4] = {QV::CURRENCY_HKD, QV::CURRENCY_CNY, QV::CURRENCY_HKD, QV::CURRENCY_USD};
    for (int i = 0; i < 4; ++i) {
        rows[i].CurrencyID = currencies[i];
        rows[i].CurrencyExchangeRate = i == 3 ? 7.8 : 1;
        rows[i].AvailableFund = 99000000;
        rows[i].AmountD = 1;
        mgr->onRspQryAccount(held[QV::MSG_REQ_QRY_ACCOUNT], i == 3, &rows[i], nullptr);
    }
    QV::ConditionOrderDetail condition{};
    std::strncpy(condition.OrdID, "C-77", sizeof condition.OrdID - 1);
    QV::RspInfoField ok{};
    mgr->onRspQueryCondOrderDetail(held[QV::MSG_REQ_QUERY_COND_ORDER_DETAIL], &ok, {&condition});

    EXPECT_TRUE(channel->getEntrustList().isEmpty());
    EXPECT_TRUE(channel->getTradeList().isEmpty());
    EXPECT_TRUE(channel->getPositionList().isEmpty());
    EXPECT_TRUE(channel->getCondition().isEmpty());
    EXPECT_DOUBLE_EQ(channel->getAssets().value(StockMarketHKD).cash, ownCash);
    const auto buy = channel->getBuy(100, 7, 10, 0, 0, false, false);
    EXPECT_EQ(buy.second.first, ownBuy.second.first); // shares for cash
    EXPECT_EQ(buy.second.second, ownBuy.second.second); // shares on margin
    EXPECT_EQ(events.count("entrustList"), lists + 1);
    // Nothing of the first account's waits any more either.
    EXPECT_EQ(mgr->pendingQueries(), 0u);
    brokertest::setFundsAccount(QStringLiteral("A1001"));
}

// Condition orders, their cancels and loan orders wait for their answers as plain orders do:
// awaited (without a row of today's orders), unknown past the limit, followed to the answer;
// a condition cancel's answer names its own order.
TEST_F(BrokerOmsTest, ConditionAndLoanRequestsAreUnknownPastTheirLimitAndFollowed)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("conditionList"));
    std::atomic<qint64> now{0};
    channel->setAnswerClock([&] { return now.load(); });
    channel->setAnswerLimit(10000);
    std::mutex cancelMutex;
    QStringList cancelAnswers;
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderAwaiting, channel,
        [this](int id, QString) { events.add("awaiting", QString::number(id)); }, Qt::DirectConnection));
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderOutcomeUnknown, channel,
        [this](int id, QString text) { events.add("unknown", QString::number(id) + "|" + text); }, Qt::DirectConnection));
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigOrderAnswered, channel,
        [this](int id, int error, bool wasUnknown, QString) {
            events.add("answered", QStringLiteral("%1|%2|%3").arg(id).arg(error).arg(wasUnknown));
        }, Qt::DirectConnection));
    connections.push_back(QObject::connect(channel, &OMSTradeChannel::sigConditionCancelAnswered, channel,
        [&, this](QString id, int error) {
            {
                std::lock_guard<std::mutex> lock(cancelMutex);
                cancelAnswers << id + "|" + QString::number(error);
            }
            events.add("cancelAnswered", id);
        }, Qt::DirectConnection));

    reqCondOrderdata c;
    std::strncpy(c.code, "00700", sizeof c.code - 1);
    std::strncpy(c.remark, "20261228165800123", sizeof c.remark - 1);
    c.exchange = QV::EXCHANGE_HKEX;
    c.volume = 100;
    c.price = 290;
    c.triggerPrice = 295;
    c.conditionType = QV::COND_ORDER_STOP;
    c.priceReference = '0';
    c.compareOperator = '3';
    c.side = QV::DIRECTION_SELL;
    server->setStalled(true);
    ASSERT_EQ(channel->reqConditionOrder(1, c), 0);
    ASSERT_EQ(events.count("awaiting"), 1u);
    const int id = events.last("awaiting").toInt();
    EXPECT_TRUE(channel->awaitsRequest(id));
    EXPECT_FALSE(channel->awaitedOrder(id, nullptr)) << "a condition order shown among today's orders";
    now = 9999;
    channel->checkAnswerDeadlines();
    EXPECT_EQ(events.count("unknown"), 0u);
    now = 10000;
    channel->checkAnswerDeadlines();
    ASSERT_EQ(events.count("unknown"), 1u);
    EXPECT_TRUE(events.last("unknown").contains(QStringLiteral("00700 100")));
    server->setStalled(false);
    ASSERT_TRUE(events.waitFor("answered"));
    EXPECT_EQ(events.last("answered"), QStringLiteral("%1|0|1").arg(id));
    EXPECT_FALSE(channel->awaitsRequest(id));
    ASSERT_TRUE(events.waitFor("conditionRtn"));
    ASSERT_FALSE(channel->getCondition().isEmpty());
    const QString placed = channel->getCondition().front().conditionOrderId;

    // Two cancels, the first of an order that is not there: each answer names its own.
    ASSERT_EQ(channel->reqConditionCancel({QStringLiteral("A1001"), QStringLiteral("C-none")}), 0);
    ASSERT_EQ(channel->reqConditionCancel({QStringLiteral("A1001"), placed}), 0);
    ASSERT_TRUE(events.waitFor("cancelAnswered", 2));
    {
        std::lock_guard<std::mutex> lock(cancelMutex);
        EXPECT_TRUE(cancelAnswers.contains(QStringLiteral("C-none|") + QString::number(OmsServer::kOrderNotFound)))
            << cancelAnswers.join(',').toStdString();
        EXPECT_TRUE(cancelAnswers.contains(placed + "|0")) << cancelAnswers.join(',').toStdString();
    }

    QV::ReqStockLoanOrderInsert loan;
    std::memset(&loan, 0, sizeof loan);
    loan.Exch = QV::EXCHANGE_US;
    std::strncpy(loan.Code, "AAPL", sizeof loan.Code - 1);
    loan.Vol = 100;
    server->setStalled(true);
    now = 20000;
    ASSERT_EQ(channel->reqInsertStockLoanOrder(loan), 0);
    const int loanId = events.last("awaiting").toInt();
    now = 30000;
    channel->checkAnswerDeadlines();
    ASSERT_EQ(events.count("unknown"), 2u);
    EXPECT_EQ(events.last("unknown").section('|', 0, 0).toInt(), loanId);
    server->setStalled(false);
    ASSERT_TRUE(eventually([&] { return !channel->awaitsRequest(loanId); }));
    channel->setAnswerClock(nullptr);
    channel->setAnswerLimit(OMSTradeChannel::kAnswerLimitMs);
}

TEST_F(BrokerOmsTest, ConditionAndLendingOrdersRoundTrip)
{
    login("A1001", "pw-a");
    ASSERT_TRUE(events.waitFor("conditionList"));
    reqCondOrderdata c;
    std::strncpy(c.code, "00700", sizeof c.code - 1);
    c.exchange = QV::EXCHANGE_HKEX;
    c.volume = 100;
    c.price = 290;
    c.triggerPrice = 295;
    c.conditionType = QV::COND_ORDER_STOP;
    c.priceReference = '0';
    c.compareOperator = '3';
    c.side = QV::DIRECTION_SELL;
    ASSERT_EQ(channel->reqConditionOrder(1, c), 0);
    ASSERT_TRUE(events.waitFor("conditionRtn"));
    ASSERT_EQ(channel->getCondition().size(), 1);
    EXPECT_DOUBLE_EQ(channel->getCondition().front().triggerPrice, 295);
    EXPECT_EQ(channel->getCondition().front().compareOperator, '3');

    QV::ReqStockLoanOrderInsert loan;
    std::memset(&loan, 0, sizeof loan);
    loan.Exch = QV::EXCHANGE_US;
    std::strncpy(loan.Code, "ZZQX", sizeof loan.Code - 1); // not in the stock search
    loan.Vol = 300;
    ASSERT_EQ(channel->reqInsertStockLoanOrder(loan), 0);
    ASSERT_TRUE(events.waitFor("loanList"));
    ASSERT_TRUE(eventually([&] { return channel->getStockLoanList().size() == 1; }));
    // An unknown instrument still gives a row with its key, code and exchange.
    EXPECT_FALSE(channel->getStockLoanList().front().orderId.isEmpty());
    EXPECT_EQ(channel->getStockLoanList().front().code, QStringLiteral("ZZQX"));

    QV::ReqQueryStockLoanPosition pq;
    std::memset(&pq, 0, sizeof pq);
    const size_t before = events.count("loanList");
    ASSERT_EQ(channel->reqQueryLoanStockPosition(pq), 0);
    ASSERT_TRUE(events.waitFor("loanList", before + 1));
    const auto positions = channel->getLoanPositionMap();
    ASSERT_TRUE(positions.contains(QStringLiteral("ZZQX_9")));
    EXPECT_EQ(positions.value(QStringLiteral("ZZQX_9")).availableVolume, 300);
}

TEST(BrokerOmsStart, AFailedStartReleasesTheApiSoTheNextStartConnects)
{
    OMSManager* mgr = OMSManager::getInstance();
    ASSERT_TRUE(mgr->isStartOms());
    for (const char* url : {"127.0.0.1", "127.0.0.1:1:2", "127.0.0.1:80", "127.0.0.1:port"}) {
        brokertest::setOmsUrl(QString::fromLatin1(url));
        EXPECT_FALSE(mgr->startOMS()) << url;
        EXPECT_TRUE(mgr->isStartOms()) << url;
    }
    EXPECT_EQ(mgr->sendAllQryRequest(), -4);
    QV::QryOrderField q{};
    EXPECT_EQ(mgr->reqQryOrder(&q), -4);
    EXPECT_EQ(mgr->login("A1001", "pw", QV::BOOL_TRUE), -4);
}

} // namespace
