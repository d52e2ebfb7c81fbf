#include "KCBPOrderTracker.h"

#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

using namespace QV::Base::Adapter;

namespace {

struct TrackerFixture : ::testing::Test {
    int64_t now = 1000000;
    KCBPOrderTracker tracker{[this] { return now; }, 1000, 5};

    std::shared_ptr<OrderInsert> order(const char* no, int volume)
    {
        auto o = std::make_shared<OrderInsert>();
        *o = OrderInsert{};
        setText(o->m_orderSysRef, no);
        o->m_volume = volume;
        return o;
    }
    static OrderQryRsp row(const char* no, int volume, int traded, OrderStatus status)
    {
        OrderQryRsp r{};
        setText(r.m_orderRtn.m_orderInsert.m_orderSysRef, no);
        r.m_orderRtn.m_orderInsert.m_volume = volume;
        r.m_orderRtn.m_orderInsert.m_tradingDay = 20240102;
        r.m_orderRtn.m_tradeVolume = traded;
        r.m_orderRtn.m_remainVolume = volume - traded;
        r.m_orderRtn.m_status = status;
        return r;
    }
    std::shared_ptr<OrderInsertStatus> due()
    {
        auto d = tracker.takeDue();
        EXPECT_EQ(d.size(), 1u);
        return d.empty() ? nullptr : d.front();
    }
};

const RspInfo kOk{};

} // namespace

TEST_F(TrackerFixture, WorkedExampleFillsInStepsThenLeaves)
{
    tracker.add(order("12345", 1000));
    now += 999;
    EXPECT_TRUE(tracker.takeDue().empty()); // not a second yet
    now += 1;
    auto e = due();
    auto reports = tracker.finishPoll(e, kOk, {row("12345", 1000, 300, OrderStatus::PartTradedQueueing)}, 3030.0);
    ASSERT_EQ(reports.size(), 3u);
    ASSERT_TRUE(reports[0].order && reports[1].trade && reports[2].order);
    EXPECT_EQ(reports[0].order->m_tradeVolume, 300);
    EXPECT_EQ(reports[0].order->m_orderInsert.m_tradingDay, 20240102);
    EXPECT_EQ(reports[1].trade->m_tradeVolume, 300);
    EXPECT_DOUBLE_EQ(reports[1].trade->m_tradePrice, 10.1);
    EXPECT_STREQ(reports[1].trade->m_tradeID, "12345-1");
    EXPECT_EQ(reports[2].order->m_status, OrderStatus::PartTradedQueueing);
    EXPECT_EQ(reports[2].order->m_orderInsert.m_tradingDay, 0);
    EXPECT_EQ(tracker.size(), 1u);

    now += 1000;
    e = due();
    EXPECT_TRUE(tracker.finishPoll(e, kOk, {row("12345", 1000, 300, OrderStatus::PartTradedQueueing)}, 3030.0).empty());
    now += 1000;
    e = due();
    reports = tracker.finishPoll(e, kOk, {row("12345", 1000, 1000, OrderStatus::AllTraded)}, 10030.0);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1].trade->m_tradeVolume, 700);
    EXPECT_DOUBLE_EQ(reports[1].trade->m_tradePrice, 10.0);
    EXPECT_STREQ(reports[1].trade->m_tradeID, "12345-2");
    EXPECT_EQ(tracker.size(), 0u);
}

TEST_F(TrackerFixture, TradeIDsDifferAcrossOrdersWhoseNumbersRunTogether)
{
    tracker.add(order("12345", 100));
    tracker.add(order("1234", 100));
    now += 1000;
    auto d = tracker.takeDue();
    ASSERT_EQ(d.size(), 2u);
    auto a = tracker.finishPoll(d[0], kOk, {row("12345", 100, 10, OrderStatus::PartTradedQueueing)}, 100.0);
    auto b = tracker.finishPoll(d[1], kOk, {row("1234", 100, 10, OrderStatus::PartTradedQueueing)}, 100.0);
    EXPECT_STRNE(a[1].trade->m_tradeID, b[1].trade->m_tradeID);
}

TEST_F(TrackerFixture, RejectedAndCancelledOrdersLeaveAfterTheirReport)
{
    for (OrderStatus s : {OrderStatus::Error, OrderStatus::Canceled, OrderStatus::PartTradedCanceled}) {
        tracker.add(order("7", 100));
        now += 1000;
        auto reports = tracker.finishPoll(due(), kOk, {row("7", 100, 0, s)}, 0);
        ASSERT_EQ(reports.size(), 1u) << static_cast<int>(s);
        EXPECT_EQ(reports[0].order->m_status, s);
        EXPECT_EQ(tracker.size(), 0u);
    }
}

TEST_F(TrackerFixture, TwoRowsForOneOrderPutItBackOnceAndReportOnce)
{
    tracker.add(order("5", 100));
    now += 1000;
    auto r = row("5", 100, 50, OrderStatus::PartTradedQueueing);
    auto reports = tracker.finishPoll(due(), kOk, {r, r, row("6", 100, 100, OrderStatus::AllTraded)}, 500.0);
    EXPECT_EQ(reports.size(), 3u); // one fill, not two; order 6's row is not this order's
    EXPECT_EQ(tracker.size(), 1u);
}

TEST_F(TrackerFixture, FailuresAndMissingRowsCountInARowAndReset)
{
    tracker.add(order("9", 100));
    RspInfo failed{};
    failed.m_errorID = 2054;
    // An order not yet visible: no row is a failed poll, not the end of the order.
    for (int i = 0; i < 5; ++i) {
        now += 1000;
        EXPECT_TRUE(tracker.finishPoll(due(), i % 2 ? failed : kOk, {}, 0).empty());
        EXPECT_EQ(tracker.size(), 1u);
    }
    now += 1000;
    tracker.finishPoll(due(), kOk, {row("9", 100, 0, OrderStatus::NoTradeQueueing)}, 0);
    EXPECT_EQ(tracker.size(), 1u);
    for (int i = 0; i < 5; ++i) {
        now += 1000;
        tracker.finishPoll(due(), failed, {}, 0);
        EXPECT_EQ(tracker.size(), 1u) << i;
    }
    now += 1000;
    tracker.finishPoll(due(), failed, {}, 0); // the sixth in a row
    EXPECT_EQ(tracker.size(), 0u);
}

TEST_F(TrackerFixture, AnswerWith100IsReadable)
{
    tracker.add(order("3", 100));
    now += 1000;
    RspInfo more{};
    more.m_errorID = 100;
    auto reports = tracker.finishPoll(due(), more, {row("3", 100, 100, OrderStatus::AllTraded)}, 1000.0);
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(tracker.size(), 0u);
}

TEST_F(TrackerFixture, LargerVolumeWithoutLargerAmountIsNoFill)
{
    tracker.add(order("4", 100));
    now += 1000;
    auto reports = tracker.finishPoll(due(), kOk, {row("4", 100, 50, OrderStatus::PartTradedQueueing)}, 0.0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].trade);
}

// An order being polled is still followed: a caller waiting for the count to settle must not
// see it gone between its poll's start and its answer.
TEST_F(TrackerFixture, AnOrderBeingPolledIsStillCounted)
{
    tracker.add(order("12345", 1000));
    tracker.addUnknown(order("", 500));
    now += 1000;
    auto d = tracker.takeDue();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(tracker.size(), 2u);
    tracker.finishPoll(d[0], kOk, {row("12345", 1000, 0, OrderStatus::NoTradeQueueing)}, 0.0);
    EXPECT_EQ(tracker.size(), 2u); // one back in the queue, one still being polled
    tracker.notFound(d[1], false);
    EXPECT_EQ(tracker.size(), 2u);
    now += 1000;
    d = tracker.takeDue();
    ASSERT_EQ(d.size(), 2u);
    tracker.putBack(d[1]);
    tracker.finishPoll(d[0], kOk, {row("12345", 1000, 1000, OrderStatus::AllTraded)}, 10000.0);
    EXPECT_EQ(tracker.size(), 1u); // the filled one left
}
