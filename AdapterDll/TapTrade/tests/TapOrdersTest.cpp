#include "TapFixture.h"

#include <QV/sdk/tap/iTapTradeAPIDataType.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace TapTest;
using ITapTrade::TapAPINewOrder;
using ITapTrade::TapAPIOrderCancelReq;

namespace {
constexpr uint16_t kInsertFrame = 2;
constexpr uint16_t kCancelFrame = 3;
constexpr uint16_t kQryOrderFrame = 6;

template <typename R>
R recordOf(const QV::Testing::TapFront::Request& request)
{
    R r{};
    EXPECT_EQ(sizeof r, request.body.size());
    std::memcpy(&r, request.body.data(), std::min(sizeof r, request.body.size()));
    return r;
}
} // namespace

TEST_F(TapAdapterTest, OrderGoesOutAsTheEntryRecordAndReportsItsNoticeWithTheReference)
{
    startReady();
    OrderInsert o = order("cu1805", Direction::Buy, 3, 50210.5, "ref-1");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 11));
    std::string line;
    ASSERT_TRUE(recorder.take("order", &line));
    EXPECT_EQ("order TO000001 ref-1 Submitting 0/3", line);
    // A successful action answer raises nothing of its own.
    EXPECT_EQ(0, recorder.count("insert refused"));

    const auto sent = requestsOf(kInsertFrame);
    ASSERT_EQ(1u, sent.size());
    const auto r = recordOf<TapAPINewOrder>(sent[0]);
    EXPECT_STREQ("A0001", r.AccountNo);
    EXPECT_STREQ("SHFE", r.ExchangeNo);
    EXPECT_STREQ("cu", r.CommodityNo);
    EXPECT_STREQ("1805", r.ContractNo);
    EXPECT_EQ('B', r.OrderSide);
    EXPECT_EQ('2', r.OrderType);
    EXPECT_EQ(3u, +r.OrderQty);
    EXPECT_EQ(50210.5, +r.OrderPrice);
    EXPECT_STREQ("ref-1", r.RefString);
}

TEST_F(TapAdapterTest, OrdersThatCannotGoOutAsMeantAreRefusedBeforeSending)
{
    startReady();
    struct Case {
        const char* what;
        OrderInsert o;
        int result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"stop order type", order("cu1805", Direction::Buy, 1, 1, "a", OrderType::MarketStop), -2},
        {"short direction", order("cu1805", Direction::Short, 1, 1, "b"), -2},
        {"volume 0", order("cu1805", Direction::Buy, 0, 1, "c"), -2},
        {"volume -1", order("cu1805", Direction::Sell, -1, 1, "d"), -2},
        {"price not a number", order("cu1805", Direction::Buy, 1, nan, "e"), -2},
        {"price infinite", order("cu1805", Direction::Buy, 1, std::numeric_limits<double>::infinity(), "f"), -2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, adapter->reqOrderInsert(&c.o, 1)) << c.what;
    EXPECT_TRUE(requestsOf(kInsertFrame).empty());
    OrderInsert market = order("cu1805", Direction::Sell, 1, 0, "m", OrderType::Market);
    EXPECT_EQ(0, adapter->reqOrderInsert(&market, 1));
}

TEST_F(TapAdapterTest, RefusedOrderCarriesTheRequestIdAndTheErrorText)
{
    startReady();
    front.rejectNextOrder(60051);
    OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, "ref-r");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 42));
    std::string line;
    ASSERT_TRUE(recorder.take("insert refused", &line));
    EXPECT_EQ("insert refused req 42 error 60051 [TAPIERROR_ORDERINSERT_NOTENOUGHFUND,下单资金不足.] ref-r cu1805", line);
    ASSERT_TRUE(recorder.take("order", &line));
    EXPECT_EQ("order TO000001 ref-r Error 0/1", line);
}

// Fills in every order of arrival against the action answer: each carries its reference.
TEST_F(TapAdapterTest, FillsCarryTheirReferenceWhateverOvertakesWhat)
{
    for (bool noticeFirst : {false, true}) {
        SCOPED_TRACE(noticeFirst);
        front.setAutoFill(true);
        front.setNoticeBeforeAction(noticeFirst);
        startReady();
        const std::string ref = noticeFirst ? "first" : "after";
        OrderInsert o = order("cu1805", Direction::Sell, 2, 50000, ref);
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
        std::string line;
        ASSERT_TRUE(recorder.take("trade", &line));
        EXPECT_NE(std::string::npos, line.find(" " + ref + " ")) << line;
        ASSERT_TRUE(recorder.take("order", &line));
        EXPECT_NE(std::string::npos, line.find(ref + " AllTraded 2/0")) << line;
        adapter->stop();
        adapter.reset();
        recorder.clear();
    }
}

TEST_F(TapAdapterTest, FillToldTwiceIsRaisedOnce)
{
    front.setAutoFill(true);
    front.setDuplicateFills(true);
    startReady();
    OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, "dup");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    OrderInsert o2 = order("cu1806", Direction::Buy, 1, 50000, "dup2");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o2, 1));
    ASSERT_TRUE(front.waitFor([&] { return recorder.count("order TO000002 dup2 AllTraded") == 1; }));
    // Each order's fill came twice; each was raised once.
    EXPECT_EQ(1, recorder.count("trade TO000001 dup M000001"));
    EXPECT_EQ(1, recorder.count("trade TO000002 dup2 M000002"));
    EXPECT_EQ(2, recorder.count("trade"));
}

TEST_F(TapAdapterTest, PartFillsAndCancelsByNumberAndByReference)
{
    startReady();
    OrderInsert o = order("cu1805", Direction::Buy, 10, 50000, "ref-a");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_TRUE(recorder.take("order TO000001 ref-a Submitting"));
    ASSERT_TRUE(front.fillOrder("TO000001", 4));
    std::string line;
    ASSERT_TRUE(recorder.take("trade", &line));
    EXPECT_EQ("trade TO000001 ref-a M000001 4 cu1805", line);
    ASSERT_TRUE(recorder.take("order", &line));
    EXPECT_EQ("order TO000001 ref-a PartTradedQueueing 4/6", line);

    // By reference, with a stale number beside it: the number found for the reference goes out.
    OrderCancel c{};
    setText(c.m_orderLocalRef, "ref-a");
    setText(c.m_orderSysID, "TO999999");
    ASSERT_EQ(0, adapter->reqOrderCancel(&c, 5));
    ASSERT_TRUE(recorder.take("order", &line));
    EXPECT_EQ("order TO000001 ref-a Canceled 4/6", line);
    auto cancels = requestsOf(kCancelFrame);
    ASSERT_EQ(1u, cancels.size());
    auto r = recordOf<TapAPIOrderCancelReq>(cancels[0]);
    EXPECT_STREQ("TO000001", r.OrderNo);
    EXPECT_EQ('A', r.ServerFlag);

    // By number alone; the order is done now, and the refusal names it with its text.
    OrderCancel again{};
    setText(again.m_orderSysID, "TO000001");
    ASSERT_EQ(0, adapter->reqOrderCancel(&again, 6));
    ASSERT_TRUE(recorder.take("cancel refused", &line));
    EXPECT_EQ("cancel refused req 6 error 60062 [TAPIERROR_ORDERDELETE_NOT_STATE,此状态不允许撤单.] TO000001 ref-a", line);
}

TEST_F(TapAdapterTest, CancelByUnknownReferenceKeepsItsNumberAndWithoutAnyNumberIsRefused)
{
    startReady();
    OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, "known");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_TRUE(recorder.take("order TO000001"));

    // After a restart the map may not know the reference; the given number still counts.
    OrderCancel c{};
    setText(c.m_orderLocalRef, "unknown-ref");
    setText(c.m_orderSysID, "TO000001");
    ASSERT_EQ(0, adapter->reqOrderCancel(&c, 2));
    ASSERT_TRUE(recorder.take("order TO000001 known Canceled"));

    OrderCancel none{};
    setText(none.m_orderLocalRef, "unknown-ref");
    EXPECT_EQ(-1, adapter->reqOrderCancel(&none, 3));
    EXPECT_EQ(1u, requestsOf(kCancelFrame).size());

    OrderCancel unknownNumber{};
    setText(unknownNumber.m_orderSysID, "TO777777");
    ASSERT_EQ(0, adapter->reqOrderCancel(&unknownNumber, 4));
    std::string line;
    ASSERT_TRUE(recorder.take("cancel refused", &line));
    EXPECT_EQ("cancel refused req 4 error 60061 [TAPIERROR_ORDERDELETE_NOT_SYSNO,撤单无此系统号.] TO777777 ", line);
}

TEST_F(TapAdapterTest, ReferenceUsedTwiceCancelsTheNewestOrder)
{
    startReady();
    for (int i = 0; i < 2; ++i) {
        OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, "same");
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
        ASSERT_TRUE(recorder.take("order TO00000" + std::to_string(i + 1)));
    }
    OrderCancel c{};
    setText(c.m_orderLocalRef, "same");
    ASSERT_EQ(0, adapter->reqOrderCancel(&c, 2));
    ASSERT_TRUE(recorder.take("order TO000002 same Canceled"));
}

TEST_F(TapAdapterTest, TextsThatFillTheirWidthAreReadWithinIt)
{
    front.setUnterminatedTexts(true);
    front.setAutoFill(true);
    startReady();
    OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, "wide");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    std::string line;
    ASSERT_TRUE(recorder.take("trade", &line));
    // 21-character order and match numbers, no terminator.
    EXPECT_EQ("trade TO0000010000000000000 wide M000001" + std::string(14, '0') + " 1 cu1805", line);
}

TEST_F(TapAdapterTest, OrderQueryRecordCarriesNumberAndFlag)
{
    startReady();
    struct Case {
        int flag;
        char sent;
    } cases[] = {{0, 'N'}, {1, 'Y'}, {2, '\0'}};
    for (const auto& c : cases) {
        OrderQryReq q{};
        setText(q.m_orderSysRef, "TO000123");
        q.m_queryFlag = c.flag;
        ASSERT_EQ(0, adapter->reqQryOrder(&q, 1));
        ASSERT_TRUE(recorder.take("qry order"));
    }
    const auto sent = requestsOf(kQryOrderFrame);
    ASSERT_EQ(3u, sent.size());
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(93u, sent[i].body.size());
        EXPECT_EQ("A0001", std::string(sent[i].body.c_str()));
        EXPECT_EQ("TO000123", std::string(sent[i].body.data() + 69));
        EXPECT_EQ(cases[i].sent, sent[i].body[91]);
    }
}
