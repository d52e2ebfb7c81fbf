// The recorder's one-line reading of order, change and condition requests, the bound on what a
// client that stops reading may hold queued, and setters called from other threads while
// logged-in clients are served (this suite also runs under ThreadSanitizer).
#include "RawOmsClient.h"

#include <QV/Testing/OmsServer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using QV::Testing::OmsServer;
using QV::Testing::RawOmsClient;

std::shared_ptr<QV::Encoder> dayLogin(const char* user, const char* password)
{
    QV::ReqUserLoginField req{};
    QV::Testing::setText(req.User, user);
    QV::Testing::setText(req.Password, password);
    auto enc = QV::Encoder::create(QV::MSG_REQ_USER_LOGIN, 1);
    enc->add(req);
    return enc;
}

template <class T>
std::shared_ptr<QV::Encoder> dayRequest(int32_t msg, uint16_t structId, const T& rec)
{
    auto enc = QV::Encoder::create(msg, 7);
    enc->add(structId, rec);
    return enc;
}

TEST(OmsServerRecorder, DecodesOrderChangeCancelAndConditionRequests)
{
    OmsServer server;
    server.addUser("80012345", "pw");
    RawOmsClient c(server.port());
    ASSERT_TRUE(c.connected());
    c.send(*dayLogin("80012345", "pw"));
    ASSERT_TRUE(c.next());

    QV::OrderInsertField order{};
    QV::Testing::setText(order.Acct, "80012345");
    QV::Testing::setText(order.Code, "00700");
    order.Exch = QV::EXCHANGE_HKEX;
    order.Side = QV::DIRECTION_BUY;
    order.Volume = 300;
    order.Price = 350.2;
    order.OrdType = QV::ORDER_TYPE_LIMIT;
    order.TIF = QV::TIF_DAY;
    QV::OrderUpdateField change{};
    QV::Testing::setText(change.Acct, "80012345");
    QV::Testing::setText(change.OrdID, "O1");
    change.Volume = 200;
    change.Price = 351;
    QV::OrderCancelField cancel{};
    QV::Testing::setText(cancel.OrdID, "O1");
    QV::ReqCondOrderInsert cond{};
    QV::Testing::setText(cond.Acct, "80012345");
    QV::Testing::setText(cond.Code, "AAPL");
    cond.Exch = QV::EXCHANGE_US;
    cond.CondOrdType = QV::COND_ORDER_TRAILING_STOP_PCT;
    cond.PriceType = QV::COND_PRICE_LAST;
    cond.CompareOp = QV::COMPARE_GE;
    cond.TargetPrice = 190.5;
    cond.Trailing = 1;
    cond.OffsetVal = 2;
    cond.OffsetType = 2;
    QV::RespCondOrderInsert condCancel{};
    QV::Testing::setText(condCancel.OrdID, "C9");

    struct Row {
        std::shared_ptr<QV::Encoder> request;
        std::vector<std::string> parts;
    };
    const Row rows[] = {
        {dayRequest(QV::MSG_REQ_ORDER_INSERT, QV::OrderInsertField::StructId, order),
         {"order ", "acct=80012345", "exch=1", "code=00700", "side=1", "vol=300", "price=350.2", "type=2", "tif=1"}},
        {dayRequest(QV::MSG_REQ_ORDER_UPDATE, QV::OrderUpdateField::StructId, change),
         {"change ", "id=O1", "vol=200", "price=351"}},
        {dayRequest(QV::MSG_REQ_ORDER_CANCEL, QV::OrderCancelField::StructId, cancel), {"cancel ", "id=O1"}},
        {dayRequest(QV::MSG_REQ_COND_ORDER_INSERT, QV::ReqCondOrderInsert::StructId, cond),
         {"condition order ", "code=AAPL", "kind=4", "source=0", "compare=5", "trigger=190.5", "offset=2"}},
        {dayRequest(QV::MSG_REQ_COND_ORDER_UPDATE, QV::ReqCondOrderInsert::UpdateStructId, cond),
         {"condition change ", "kind=4"}},
        {dayRequest(QV::MSG_REQ_COND_ORDER_CANCEL, QV::RespCondOrderInsert::StructId, condCancel),
         {"condition cancel ", "id=C9"}},
        // A request without its record is named, not read past its end.
        {QV::Encoder::create(QV::MSG_REQ_ORDER_INSERT, 8), {"order (no record)"}},
        {QV::Encoder::create(QV::MSG_REQ_QRY_ORDER, 9), {}},
    };
    for (const Row& row : rows) {
        const size_t before = server.received().size();
        c.send(*row.request);
        ASSERT_TRUE(server.waitUntil([&](const auto& all) { return all.size() > before; }));
        const std::string summary = server.received()[before].summary;
        SCOPED_TRACE(summary);
        if (row.parts.empty()) {
            EXPECT_TRUE(summary.empty());
        }
        for (const std::string& part : row.parts) EXPECT_NE(summary.find(part), std::string::npos) << part;
    }
}

TEST(OmsServerRecorder, ClientThatStopsReadingIsDroppedAndCounted)
{
    OmsServer server;
    server.addUser("80012345", "pw");
    server.setMaxUnsentBytes(256 * 1024);
    OmsServer::AccountDay day;
    day.orders = OmsServer::kMaxDayOrders;
    day.historyOrders = 0;
    server.seedAccount("80012345", day);
    RawOmsClient c(server.port());
    ASSERT_TRUE(c.connected());
    c.send(*dayLogin("80012345", "pw"));
    ASSERT_TRUE(c.next());
    // Queries of 5,000 orders while nothing is read: the socket's buffers fill, then the queue.
    QV::QryOrderField q{};
    for (int i = 0; i < 8; ++i) c.send(*dayRequest(QV::MSG_REQ_QRY_ORDER, QV::QryOrderField::StructId, q));
    ASSERT_TRUE(server.waitForNoClients(30s));
    EXPECT_EQ(server.slowClientsDropped(), 1u);
    // The server serves the next client as before.
    RawOmsClient next(server.port());
    next.send(*dayLogin("80012345", "pw"));
    auto f = next.next();
    ASSERT_TRUE(f && f->pkg);
    EXPECT_EQ(f->pkg->header->msgId, QV::MSG_RSP_USER_LOGIN);
}

TEST(OmsServerRecorder, SettersFromOtherThreadsWhileClientsAreServed)
{
    OmsServer server;
    server.addUser("80012345", "pw");
    server.addUser("80055555", "pw");
    OmsServer::AccountDay day;
    day.orders = 200;
    day.deals = 200;
    day.historyOrders = 0;
    server.seedAccount("80012345", day);
    server.seedAccount("80055555", day);
    server.setAccountPushRate(200);

    // Two logged-in clients, each reading everything on its own thread and asking for its
    // orders and funds now and then.
    std::atomic<bool> done{false};
    std::atomic<int> frames[2] = {{0}, {0}};
    std::atomic<int> loggedIn{0};
    std::vector<std::thread> threads;
    const char* accounts[2] = {"80012345", "80055555"};
    for (int c = 0; c < 2; ++c) {
        threads.emplace_back([&, c] {
            RawOmsClient client(server.port());
            if (!client.connected()) return;
            client.send(*dayLogin(accounts[c], "pw"));
            if (!client.next()) return;
            ++loggedIn;
            QV::QryOrderField q{};
            auto nextQuery = std::chrono::steady_clock::now();
            while (!done) {
                if (std::chrono::steady_clock::now() >= nextQuery) {
                    client.send(*dayRequest(QV::MSG_REQ_QRY_ORDER, QV::QryOrderField::StructId, q));
                    nextQuery += 300ms;
                }
                if (client.next(1000ms)) ++frames[c];
            }
        });
    }
    threads.emplace_back([&] {
        for (int n = 0; !done; ++n) {
            auto clock = std::make_shared<QV::Testing::ServerClock>();
            clock->set(1797400000000LL + n * 1000LL);
            server.setClock(clock);
            std::this_thread::sleep_for(2ms);
        }
    });
    threads.emplace_back([&] {
        for (int n = 0; !done; ++n) {
            server.setAccountPushRate(100 + n % 300);
            server.setRequestError(QV::MSG_REQ_QRY_TRADE, 3006, "refused", 1);
            if (n % 2) server.clearRequestErrors();
            OmsServer::Funds funds;
            funds.hkd = 1000 + n;
            server.setFunds(funds);
            server.setAccountFunds("80055555", funds);
            server.setMaxUnsentBytes((8u + n % 2) * 1024 * 1024);
            (void)server.accountPushes();
            (void)server.slowClientsDropped();
            std::this_thread::sleep_for(1ms);
        }
    });
    std::this_thread::sleep_for(1500ms);
    done = true;
    for (auto& t : threads) t.join();

    EXPECT_EQ(loggedIn.load(), 2);
    EXPECT_GT(frames[0].load(), 0);
    EXPECT_GT(frames[1].load(), 0);
    EXPECT_GT(server.accountPushes(), 0u);
    EXPECT_EQ(server.slowClientsDropped(), 0u);
}

} // namespace
