// The code tables and number forms of the requests, and the conversions of answers back.
#include "VozudCodes.h"

#include <gtest/gtest.h>

using namespace QV::Base::Adapter;
using C = VozudCodes;

TEST(VozudCodes, ReportStatusesFollowTheirReasonAndLastAction)
{
    struct Case {
        const char *status, *reason, *action;
        OrderStatus expected;
    } cases[] = {
        {"FEX", "2131 Residual special limit order rejected", "", OrderStatus::PartTradedCanceled},
        {"FEX", "", "", OrderStatus::AllTraded},
        {"PEX", "", "Cancel", OrderStatus::PartTradedCanceled},
        {"PEX", "", "Update", OrderStatus::PartTradedQueueing},
        {"CAN", "", "Unsolicited cancel for original order", OrderStatus::NA},
        {"CAN", "", "Cancel", OrderStatus::Canceled},
        {"NEW", "", "", OrderStatus::Submitting},
        {"PRO", "", "", OrderStatus::Submitting},
        {"WA", "", "", OrderStatus::WaitingForApproval},
        {"Q", "", "", OrderStatus::NoTradeQueueing},
        {"REJ", "x", "", OrderStatus::Error},
        {"q", "", "", OrderStatus::NA},
        {"", "", "", OrderStatus::NA},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, C::toAdapterOrderStatus(c.status, c.reason, c.action)) << c.status << "/" << c.action;
}

TEST(VozudCodes, ReaderStatusesTurnPendingCancelWhileACancelIsUnderWay)
{
    struct Case {
        const char* status;
        int plain, cancelling;
    } cases[] = {{"NEW", 1, 13}, {"PRO", 1, 13}, {"Q", 2, 13}, {"WA", 12, 13}, {"PEX", 4, 4},
                 {"FEX", 6, 6},  {"CAN", 7, 7},  {"REJ", 8, 8}, {"XYZ", 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.plain, static_cast<int>(C::readerOrderStatus(c.status, ""))) << c.status;
        EXPECT_EQ(c.cancelling, static_cast<int>(C::readerOrderStatus(c.status, "Cancel"))) << c.status;
    }
}

TEST(VozudCodes, RequestCodesAndRefusals)
{
    EXPECT_STREQ("SHA", C::exchangeCode(Exchange::SSE));
    EXPECT_STREQ("SZA", C::exchangeCode(Exchange::SZSE));
    EXPECT_STREQ("HKEX", C::exchangeCode(Exchange::HKEX));
    for (Exchange us : {Exchange::NASDAQ, Exchange::NYSE, Exchange::BATS}) EXPECT_STREQ("US", C::exchangeCode(us));
    EXPECT_EQ(nullptr, C::exchangeCode(Exchange::SGX));
    EXPECT_STREQ("M", C::orderTypeCode(OrderType::Market, true));
    EXPECT_EQ(nullptr, C::orderTypeCode(OrderType::Market, false));
    EXPECT_EQ(nullptr, C::orderTypeCode(OrderType::LimitStop, true));
    EXPECT_STREQ("S", C::orderTypeCode(OrderType::LimitSpecial, false));
    EXPECT_EQ(nullptr, C::validityCode(OrderAttr::DAY));
    EXPECT_STREQ("GTC", C::validityCode(OrderAttr::GTC));
    EXPECT_STREQ("SL", C::conditionCode(CondType::StopLimit)); // not "DT", a down trigger
    EXPECT_STREQ("DT", C::conditionCode(CondType::DownTrigger));
    EXPECT_EQ(nullptr, C::conditionCode(CondType::NA));
    EXPECT_STREQ("PartTradedCanceled", C::orderStatusName(10));
    EXPECT_STREQ("", C::orderStatusName(14));
}

TEST(VozudCodes, NumbersDatesAndTimesInTheirTextForms)
{
    struct Price {
        double value;
        const char* text;
    } prices[] = {{1234.567, "1234.567"}, {368.2, "368.2"}, {10, "10"}, {0.000001, "0.000001"},
                  {0, "0"},             {-0.5, "-0.5"},    {123456789.125, "123456789.125"}};
    for (const Price& p : prices) EXPECT_EQ(p.text, C::priceText(p.value)) << p.value;
    EXPECT_EQ("368.400000", C::fixedText(368.4));
    EXPECT_EQ("2018-07-03", C::dateText(20180703));
    EXPECT_EQ("2018-07-00", C::dateText(20180700));
    EXPECT_EQ("0000-00-00", C::dateText(0));
    EXPECT_EQ("2018-07-03 09-30-05", C::timeToSendText(20180703, 93005));
    EXPECT_EQ(93015, C::toAdapterTime("2018-07-03 09:30:15"));
    EXPECT_EQ(20180703, C::toAdapterDate("2018/07/03T09.30.15"));
    EXPECT_EQ(-1, C::toAdapterTime("2018-07-03 9:30"));
    EXPECT_EQ(-1, C::toAdapterDate("2018-07-03 9:30"));
}

TEST(VozudCodes, PreviousDayCrossesMonthsYearsAndLeapDays)
{
    const int cases[][2] = {{20180703, 20180702}, {20180101, 20171231}, {20160301, 20160229}, {19000301, 19000228},
                            {20000301, 20000229}, {20180501, 20180430}, {20180801, 20180731}, {20181201, 20181130}};
    for (const auto& c : cases) EXPECT_EQ(c[1], C::previousDay(c[0])) << c[0];
}

TEST(VozudCodes, AnswerCodesBack)
{
    EXPECT_EQ(Exchange::NASDAQ, C::toAdapterExchange("US"));
    EXPECT_EQ(Exchange::SZSE, C::toAdapterExchange("SZA"));
    EXPECT_EQ(Exchange::NA, C::toAdapterExchange("LSE"));
    EXPECT_EQ(5, C::toExchange("SHA"));
    EXPECT_EQ(0, C::toExchange("NA"));
    EXPECT_EQ(0, C::toExchange(nullptr));
    int exchange = 7;
    EXPECT_FALSE(C::readerExchange("XX", exchange));
    EXPECT_EQ(7, exchange);
    EXPECT_EQ(Currency::CNY, C::readerCurrency("RMB"));
    EXPECT_EQ(Currency::SGD, C::readerCurrency("SGD"));
    EXPECT_EQ(Currency::NA, C::readerCurrency("hkd"));
    EXPECT_EQ(Currency::NA, C::toAdapterCurrency("EUR")); // reports know three currencies
    EXPECT_EQ(Direction::Sell, C::toAdapterDir("S"));
    EXPECT_EQ(Direction::NA, C::toAdapterDir("X"));
    EXPECT_EQ(OrderType::LimitEnhanced, C::toAdapterOrderType("E"));
    EXPECT_EQ(CondType::TCLS, C::toCondType("OCLS 12.5 13.0"));
    EXPECT_EQ(CondType::Time, C::toCondType("TIME 2018-07-03 09:30"));
    EXPECT_EQ(CondType::NA, C::toCondType(""));
    EXPECT_EQ(CondType::NA, C::toCondType(nullptr));
}
