#include "RawOmsClient.h"

#include <QV/Testing/OmsServer.h>
#include <QV/Testing/ProcessCounts.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using QV::Testing::OmsServer;
using QV::Testing::RawOmsClient;
using Frame = RawOmsClient::Frame;

template <class T>
T itemOf(const Frame& f)
{
    T rec{};
    EXPECT_TRUE(f.pkg);
    if (f.pkg) QV::Testing::itemOf(*f.pkg, T::StructId, rec);
    return rec;
}

int errorOf(const Frame& f) { return itemOf<QV::RspInfoField>(f).ErrorID; }

std::shared_ptr<QV::Encoder> loginRequest(const char* user, const char* password, int32_t rid, bool force = false)
{
    QV::ReqUserLoginField req{};
    QV::Testing::setText(req.User, user);
    QV::Testing::setText(req.Password, password);
    req.LoginFlag = force ? QV::BOOL_TRUE : QV::BOOL_FALSE;
    auto enc = QV::Encoder::create(QV::MSG_REQ_USER_LOGIN, rid);
    enc->add(req);
    return enc;
}

class OmsServerTest : public ::testing::Test {
protected:
    OmsServerTest() { server.addUser("alice", "pw1"); }

    Frame exchange(RawOmsClient& c, const QV::Encoder& enc)
    {
        c.send(enc);
        auto f = c.next();
        EXPECT_TRUE(f && f->pkg);
        return f && f->pkg ? *f : Frame{};
    }

    OmsServer server;
};

TEST_F(OmsServerTest, AnswersEachRequestByTheSessionsState)
{
    RawOmsClient c(server.port());
    ASSERT_TRUE(c.connected());
    struct Step {
        std::shared_ptr<QV::Encoder> request;
        int32_t replyMsg;
        int error;
    };
    const Step steps[] = {
        {QV::Encoder::create(QV::MSG_REQ_ORDER_INSERT, 11), QV::MSG_ERROR, OmsServer::kNotLoggedIn},
        {QV::Encoder::create(0x7777, 12), QV::MSG_ERROR, OmsServer::kNotLoggedIn},
        {loginRequest("alice", "wrong", 13), QV::MSG_RSP_USER_LOGIN, OmsServer::kBadLogin},
        {loginRequest("bob", "pw1", 14), QV::MSG_RSP_USER_LOGIN, OmsServer::kBadLogin},
        {loginRequest("alice", "pw1", 15), QV::MSG_RSP_USER_LOGIN, 0},
        {QV::Encoder::create(0x7777, 16), QV::MSG_ERROR, OmsServer::kOrderNotFound},
        {QV::Encoder::create(QV::MSG_REQ_QRY_CURRENCY, 17), QV::MSG_RSP_QRY_CURRENCY, 0},
        {QV::Encoder::create(QV::MSG_REQ_USER_LOGOUT, 18), QV::MSG_RSP_USER_LOGOUT, 0},
        {QV::Encoder::create(QV::MSG_REQ_QRY_ORDER, 19), QV::MSG_ERROR, OmsServer::kNotLoggedIn},
    };
    for (const Step& s : steps) {
        const Frame f = exchange(c, *s.request);
        int32_t rid;
        std::memcpy(&rid, s.request->data() + sizeof(proto::PackageHeader), sizeof rid);
        SCOPED_TRACE(rid);
        ASSERT_TRUE(f.pkg);
        EXPECT_EQ(f.pkg->header->msgId, s.replyMsg);
        EXPECT_EQ(f.pkg->requestId, rid);
        EXPECT_EQ(f.pkg->header->last, proto::LAST_PACKAGE);
        EXPECT_EQ(errorOf(f), s.error);
    }
    EXPECT_EQ(server.loginsAccepted(), 1);
    EXPECT_TRUE(server.waitForMessage(QV::MSG_REQ_USER_LOGIN, 3));
}

// A terminal a test starts holds none of the server's sockets, so none outlives the server.
TEST_F(OmsServerTest, ItsSocketsStayOutOfProgramsTheTestStarts)
{
    RawOmsClient c(server.port());
    EXPECT_EQ(errorOf(exchange(c, *loginRequest("alice", "pw1", 1))), 0);
    EXPECT_EQ(QV::Testing::inheritableSockets(), 0);
}

TEST_F(OmsServerTest, SecondSessionOfAUserNeedsTheForceFlag)
{
    RawOmsClient a(server.port()), b(server.port());
    EXPECT_EQ(errorOf(exchange(a, *loginRequest("alice", "pw1", 1))), 0);
    EXPECT_EQ(errorOf(exchange(b, *loginRequest("alice", "pw1", 2))), OmsServer::kAlreadyLoggedIn);
    EXPECT_EQ(errorOf(exchange(b, *loginRequest("alice", "pw1", 3, true))), 0);
}

TEST_F(OmsServerTest, FillsPushTradeAndOrderReportsToTheOwner)
{
    RawOmsClient c(server.port());
    exchange(c, *loginRequest("alice", "pw1", 1));
    QV::OrderInsertField ins{};
    QV::Testing::setText(ins.Code, "00700");
    ins.Volume = 100;
    ins.Price = 300.5;
    auto enc = QV::Encoder::create(QV::MSG_REQ_ORDER_INSERT, 2);
    enc->add(ins);
    EXPECT_EQ(errorOf(exchange(c, *enc)), 0);
    auto pushed = c.next();
    ASSERT_TRUE(pushed && pushed->pkg);
    EXPECT_EQ(pushed->pkg->header->chain, proto::CHAIN_NONE);
    const auto order = itemOf<QV::OrderField>(*pushed);
    EXPECT_EQ(order.Status, QV::ORDER_STATUS_NEW);
    const std::string id = QV::Testing::text(order.OrdID);

    EXPECT_FALSE(server.fill("nope", 10, 1.0));
    ASSERT_TRUE(server.fill(id, 40, 301.0));
    auto trade = c.next();
    auto after = c.next();
    ASSERT_TRUE(trade && trade->pkg && after && after->pkg);
    EXPECT_EQ(trade->pkg->header->msgId, QV::MSG_RTN_TRADE);
    EXPECT_EQ(itemOf<QV::TradeField>(*trade).TradeVolume, 40);
    EXPECT_EQ(itemOf<QV::OrderField>(*after).Status, QV::ORDER_STATUS_PARTIALLY_FILLED);
    EXPECT_FALSE(server.fill(id, 61, 301.0)) << "more than the order's open volume";

    const Frame rows = exchange(c, *QV::Encoder::create(QV::MSG_REQ_QRY_POSITION, 3));
    EXPECT_EQ(rows.pkg->header->last, proto::LAST_PACKAGE);
    EXPECT_EQ(itemOf<QV::PositionField>(rows).Position, 40);
}

// Cancels and changes are taken for the working orders (PENDING, NEW, PARTIALLY_FILLED) and
// refused for the others, by the seeded day's statuses (pairs of orders in a fixed cycle).
TEST_F(OmsServerTest, TakesCancelsAndChangesOfWorkingOrdersOnly)
{
    server.addUser("81000009", "pw");
    OmsServer::AccountDay day;
    day.orders = 20;
    day.deals = 0;
    day.historyOrders = 0;
    server.seedAccount("81000009", day);
    RawOmsClient c(server.port());
    ASSERT_EQ(errorOf(exchange(c, *loginRequest("81000009", "pw", 1))), 0);
    const struct {
        const char* id;
        bool cancel;
        int status; // the seeded status, for the reader
        int error;
    } cases[] = {
        {"S81000009-00003", true, QV::ORDER_STATUS_NEW, 0},
        {"S81000009-00013", true, QV::ORDER_STATUS_PENDING, 0},
        {"S81000009-00014", false, QV::ORDER_STATUS_PENDING, 0},
        {"S81000009-00007", true, QV::ORDER_STATUS_CANCELED, OmsServer::kOrderNotFound},
        {"S81000009-00017", true, QV::ORDER_STATUS_PENDING_CANCEL, OmsServer::kOrderNotFound},
        {"S81000009-00013", true, QV::ORDER_STATUS_CANCELED, OmsServer::kOrderNotFound}, // cancelled above
    };
    int32_t rid = 10;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.id);
        auto enc = QV::Encoder::create(k.cancel ? QV::MSG_REQ_ORDER_CANCEL : QV::MSG_REQ_ORDER_UPDATE, ++rid);
        if (k.cancel) {
            QV::OrderCancelField f{};
            QV::Testing::setText(f.OrdID, k.id);
            enc->add(f);
        } else {
            QV::OrderUpdateField f{};
            QV::Testing::setText(f.OrdID, k.id);
            f.Price = 1.5;
            f.Volume = 100;
            enc->add(f);
        }
        EXPECT_EQ(errorOf(exchange(c, *enc)), k.error) << k.status;
        if (k.error != 0) continue;
        auto pushed = c.next();
        ASSERT_TRUE(pushed && pushed->pkg);
        const auto order = itemOf<QV::OrderField>(*pushed);
        EXPECT_EQ(QV::Testing::text(order.OrdID), k.id);
        if (k.cancel) EXPECT_EQ(order.Status, QV::ORDER_STATUS_CANCELED);
        else EXPECT_DOUBLE_EQ(order.Price, 1.5);
    }
}

TEST_F(OmsServerTest, MisbehaviourSwitchesReachTheClient)
{
    RawOmsClient c(server.port());
    ASSERT_TRUE(server.waitForClients(1));

    server.setHeartbeatInterval(20ms);
    auto beat = c.next();
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->type, 1);
    server.setHeartbeatInterval(0ms);

    server.setReplyCompression(6);
    std::optional<Frame> reply;
    c.send(*loginRequest("alice", "pw1", 1));
    do reply = c.next(); while (reply && reply->type == 1);
    ASSERT_TRUE(reply && reply->pkg);
    EXPECT_EQ(reply->flags, 6 << 2);
    EXPECT_EQ(reply->pkg->header->msgId, QV::MSG_RSP_USER_LOGIN);

    server.sendBadLength();
    unsigned char head[10];
    ASSERT_TRUE(c.readHead(head));
    EXPECT_EQ(QV::Testing::getBe32(head), 9u);

    server.dropClients();
    EXPECT_TRUE(c.closedByPeer());
    // The dropped session leaves the server's list when its read ends; wait for that.
    EXPECT_TRUE(server.waitForNoClients());

    RawOmsClient cut(server.port());
    ASSERT_TRUE(server.waitForClients(1));
    server.sendCutPackage();
    ASSERT_TRUE(cut.readHead(head));
    EXPECT_EQ(QV::Testing::getBe32(head), 120u);
    EXPECT_TRUE(cut.closedByPeer()) << "the rest of the announced package never comes";
}

TEST_F(OmsServerTest, ClosesALinkThatAnnouncesAnImpossibleLength)
{
    RawOmsClient c(server.port());
    std::vector<unsigned char> bad(10, 0);
    QV::Testing::putBe32(bad.data(), 5);
    c.writeAll(bad);
    EXPECT_TRUE(c.closedByPeer());
}

} // namespace
