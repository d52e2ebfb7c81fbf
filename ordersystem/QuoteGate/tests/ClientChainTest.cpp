// The client chain without a socket: request contexts, reply delivery, and the dispatch of
// packages built byte by byte.
#include "QuoteGate/QuoteClient.h"

#include <ordersystem/Comm/Protocol.h>
#include <ordersystem/Comm/QuoteRecordTexts.h>

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kelmos::ReplyPiece;

struct Call {
    int64_t seq;
    int error;
    size_t records;
    char chain;
};

// Exposes the loss notification the base client raises.
class TestClient : public kelmos::QuoteClient {
public:
    TestClient() : QuoteClient("QUOTE-CLIENT") {}
    void lose(const boost::system::error_code& ec) { onConnectionLost(ec, nullptr); }
};

std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

ReplyPiece piece(int32_t msgId, size_t records, char chain)
{
    ReplyPiece p;
    p.msgId = msgId;
    p.chain = chain;
    for (size_t i = 0; i < records; ++i) p.records.push_back(std::make_shared<int>(0));
    return p;
}

class ClientChain : public ::testing::Test {
protected:
    kelmos::RequestContext::ReplyFunction recorder()
    {
        return [this](int64_t seq, const ReplyPiece& p) {
            calls.push_back({seq, p.rsp ? p.rsp->ErrorID : 0, p.records.size() + (p.record ? 1 : 0), p.chain});
        };
    }
    std::shared_ptr<TestClient> client = std::make_shared<TestClient>();
    std::vector<Call> calls;
};

TEST_F(ClientChain, ListReplyArrivesPieceByPieceUntilTheLast)
{
    constexpr int32_t kOrders = QV::MSG_RSP_QRY_ORDER;
    EXPECT_EQ(client->newContext(kOrders, recorder())->sequence, 1);
    EXPECT_EQ(client->newContext(QV::MSG_RSP_USER_LOGIN, recorder())->sequence, 2);
    client->onResp(1, piece(kOrders, 2, 0));
    client->onResp(1, piece(kOrders, 1, 'x'));
    client->onResp(1, piece(kOrders, 0, 'L'));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].records, 2u);
    EXPECT_EQ(calls[2].chain, 'L');
    EXPECT_EQ(errorOf([&] { client->onResp(1, piece(kOrders, 1, 'L')); }), "request context of seq [1] not found");
    // A reply of another message never reaches a request: its function expects other records.
    EXPECT_NE(errorOf([&] { client->onResp(2, piece(kOrders, 1, 'L')); }), "");
    EXPECT_EQ(client->pendingCount(), 1u);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ClientChain, LinkLossAnswersEachWaitingRequestOnceInSequenceOrder)
{
    for (int i = 1; i <= 9; ++i) client->newContext(QV::MSG_RSP_SUBSCRIBE_QUOTE, recorder());
    for (int64_t done : {1, 2, 4, 6, 7, 8}) client->removeContext(done);
    client->lose(boost::asio::error::connection_reset);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].seq, 3);
    EXPECT_EQ(calls[1].seq, 5);
    EXPECT_EQ(calls[2].seq, 9);
    for (const Call& c : calls) {
        EXPECT_EQ(c.error, -1);
        EXPECT_EQ(c.records, 0u);
        EXPECT_EQ(c.chain, 'L');
    }
    EXPECT_EQ(client->pendingCount(), 0u);
    EXPECT_EQ(client->newContext(QV::MSG_RSP_SUBSCRIBE_QUOTE, recorder())->sequence, 10) << "numbering goes on";
}

TEST_F(ClientChain, ThrowingReplyFunctionStillEndsTheRequest)
{
    int runs = 0;
    client->newContext(QV::MSG_RSP_USER_LOGIN, [&](int64_t, const ReplyPiece&) {
        ++runs;
        throw std::runtime_error("caller failed");
    });
    client->onResp(1, piece(QV::MSG_RSP_USER_LOGIN, 0, 0));
    client->onResp(1, piece(QV::MSG_RSP_USER_LOGIN, 0, 'L'));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(client->pendingCount(), 0u);
}

// Packages as the service sends them, fed through the client's dispatch.
class Dispatch : public ::testing::Test {
protected:
    Dispatch()
    {
        client->init("127.0.0.1", 1); // the handler table; never started
        client->sigQuote.connect([this](const std::shared_ptr<kelmos::QuoteData>& q) { quotes.push_back(*q); });
    }

    void feed(const std::vector<unsigned char>& body)
    {
        client->processor().onPackage(body.data(), static_cast<unsigned>(body.size()), nullptr);
    }

    std::vector<unsigned char> push(int32_t msgId, const std::vector<std::pair<uint16_t, std::vector<unsigned char>>>& items)
    {
        QV::Encoder enc(msgId, 0);
        enc.setChain(proto::CHAIN_NONE);
        for (const auto& it : items) enc.addItem(it.first, it.second.data(), static_cast<uint16_t>(it.second.size()));
        return enc.buffer();
    }

    std::shared_ptr<TestClient> client = std::make_shared<TestClient>();
    std::vector<kelmos::QuoteData> quotes;
};

// Push records are reused between pushes only when nobody kept the last one: a slot that
// keeps its records sees each one as it came, and a shorter item after a longer one leaves
// the rest of the record zero, not the earlier record's bytes.
TEST_F(Dispatch, KeptPushRecordsAreNeverOverwritten)
{
    std::vector<std::shared_ptr<kelmos::QuoteData>> kept;
    client->sigQuote.connect([&](const std::shared_ptr<kelmos::QuoteData>& q) {
        if (kept.size() < 2) kept.push_back(q);
    });
    std::vector<unsigned char> items[4];
    const unsigned char fill[4] = {0x31, 0x32, 0x33, 0x34};
    const size_t sizes[4] = {sizeof(kelmos::QuoteData), sizeof(kelmos::QuoteData), sizeof(kelmos::QuoteData), 100};
    for (int i = 0; i < 4; ++i) {
        items[i].assign(sizes[i], fill[i]);
        feed(push(QV::MSG_RTN_QUOTE_DATA, {{kelmos::QuoteData::StructId, items[i]}}));
    }
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_EQ(quotes.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(kept[i].get());
        EXPECT_EQ(b[0], fill[i]);
        EXPECT_EQ(b[sizeof(kelmos::QuoteData) - 1], fill[i]) << "record " << i << " was written again";
    }
    const auto* last = reinterpret_cast<const unsigned char*>(&quotes[3]);
    EXPECT_EQ(last[99], 0x34);
    EXPECT_EQ(last[100], 0);
    EXPECT_EQ(last[sizeof(kelmos::QuoteData) - 1], 0);
}

TEST_F(Dispatch, QuotePushTakesTheFirstItemZeroFilledToTheRecord)
{
    kelmos::QuoteData full;
    std::memset(&full, 0x11, sizeof full);
    full.Phase = kelmos::PHASE_HK_DARK_POOL;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&full);
    std::vector<unsigned char> whole(bytes, bytes + sizeof full), shortened(bytes, bytes + 296), other(40, 0x22);

    feed(push(QV::MSG_RTN_QUOTE_DATA, {{kelmos::QuoteData::StructId, shortened}, {kelmos::QuoteData::StructId, whole}}));
    feed(push(QV::MSG_RTN_QUOTE_DATA, {{7, other}, {kelmos::QuoteData::StructId, whole}}));
    ASSERT_EQ(quotes.size(), 2u);
    EXPECT_EQ(quotes[0].Levels[3].AskVol, 0x11111111);
    EXPECT_EQ(quotes[0].Levels[4].BidPx, 0.0) << "the fifth level lies past 296 bytes";
    EXPECT_EQ(quotes[0].Phase, 0);
    EXPECT_EQ(0, std::memcmp(&quotes[1], &full, sizeof full));
}

TEST_F(Dispatch, RefusedPackagesLeaveTheNextOneWorking)
{
    struct Case {
        int32_t msgId;
        uint16_t structId; // 0: no item
        const char* error;
    };
    const Case cases[] = {
        {QV::MSG_RTN_QUOTE_DATA, 0, "push data is null of func [RtnQuoteData - 34603016] by struct id [268]"},
        {QV::MSG_RTN_ORDER, 9, "unsupported push message of func [RtnOrder]"},
        {QV::MSG_RTN_MARKET_STATUS, 119, "unsupported push message of func [RtnMarketStatus]"},
        {0x7777, 1, "proc func of message type [30583] not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<proto::StructData> items;
        proto::StructHeader head{c.structId, 4};
        const unsigned char data[4] = {};
        if (c.structId) items.push_back({&head, data});
        EXPECT_EQ(errorOf([&] { client->processor().findHandler(c.msgId)(0, items, 'L', nullptr); }), c.error);
        feed(push(c.msgId, c.structId ? std::vector<std::pair<uint16_t, std::vector<unsigned char>>>{{c.structId, {1, 2, 3, 4}}}
                                     : std::vector<std::pair<uint16_t, std::vector<unsigned char>>>{}));
    }
    // Bodies that run past their length are dropped whole.
    auto good = push(QV::MSG_RTN_QUOTE_DATA, {{kelmos::QuoteData::StructId, std::vector<unsigned char>(488, 0)}});
    for (size_t cut : {size_t(0), size_t(31), size_t(35), good.size() - 1}) {
        feed(std::vector<unsigned char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
    EXPECT_TRUE(quotes.empty());
    feed(good);
    EXPECT_EQ(quotes.size(), 1u);
}

TEST_F(Dispatch, ReplyReachesItsRequestWithTheRecordsAsReceived)
{
    std::vector<std::string> got;
    client->__reqSubscribeQuote(std::make_shared<kelmos::ReqSubscribeQuote>(),
        [&](const std::shared_ptr<QV::RspInfoField>& rsp, const std::shared_ptr<kelmos::RespSubscribeQuote>& r) {
            got.push_back(std::to_string(rsp ? rsp->ErrorID : 99) + "/" + (r ? std::string(r->User) : "-") + "/"
                + (rsp ? std::string(rsp->ErrorMsg) : "-"));
        },
        nullptr);
    ASSERT_EQ(got.size(), 1u) << "not connected: answered at once";
    EXPECT_EQ(got[0].substr(0, 2), "1/");

    // The service's answer to a request waiting under sequence 2, with a request id marker of 2
    // and an error record cut to 100 bytes.
    client->newContext(QV::MSG_RSP_SUBSCRIBE_QUOTE, [&](int64_t seq, const ReplyPiece& p) {
        auto r = std::static_pointer_cast<const kelmos::RespSubscribeQuote>(p.record);
        got.push_back(std::to_string(seq) + ":" + std::to_string(p.rsp->ErrorID) + ":" + r->User + ":"
            + std::to_string(p.rsp->ErrorMsg[127]) + std::to_string(p.rsp->ErrorMsg[95]));
    });
    auto enc = QV::Encoder::create(QV::MSG_RSP_SUBSCRIBE_QUOTE, 2);
    enc->setChain(proto::CHAIN_REPLY);
    kelmos::RespSubscribeQuote rsp{};
    std::strcpy(rsp.User, "alice");
    enc->add(rsp);
    QV::RspInfoField info;
    std::memset(&info, 'e', sizeof info);
    info.ErrorID = 5;
    enc->addItem(QV::RspInfoField::StructId, &info, 100);
    feed(enc->buffer());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], "2:5:alice:0101") << "bytes past the item are zero";
}

TEST(RecordTexts, NameEnumeratedFieldsAndNeverShowThePassword)
{
    kelmos::QuoteData q{};
    q.Phase = 4;
    EXPECT_NE(kelmos::toText(q).find("[Phase|HK_DARK_POOL(4)]"), std::string::npos);
    q.Phase = 9;
    EXPECT_NE(kelmos::toText(q).find("[Phase|UNKNOWN(9)]"), std::string::npos);
    kelmos::TradeData t{};
    t.DestID = QV::DEST_NYSE;
    t.Vol = 5000000000LL;
    EXPECT_NE(kelmos::toText(t).find("[Vol|5000000000] [DestID|NYSE]"), std::string::npos);
    t.DestID = static_cast<QV::DestIDType>(7);
    EXPECT_NE(kelmos::toText(t).find("[DestID|UNKNOWN(7)]"), std::string::npos);

    QV::ReqUserLoginField login{};
    std::strcpy(login.User, "alice");
    std::strcpy(login.Password, "s3cret");
    const std::string text = kelmos::toText(login);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_NE(text.find("[User|alice]"), std::string::npos);
    EXPECT_NE(text.find("[AccWay|NA(0)]"), std::string::npos);
}

} // namespace
