#include "TapCodes.h"

#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace QV::Base::Adapter;
using namespace ITapTrade;

namespace {

struct StateCase {
    char state;
    OrderStatus status;
};
class OrderStateTable : public ::testing::TestWithParam<StateCase> {};
TEST_P(OrderStateTable, MapsToFrameworkStatus) { EXPECT_EQ(GetParam().status, tapOrderStateToStatus(GetParam().state)); }
INSTANTIATE_TEST_SUITE_P(TapCodes, OrderStateTable,
                         ::testing::Values(StateCase{'0', OrderStatus::Submitting}, StateCase{'4', OrderStatus::Submitting},
                                           StateCase{'5', OrderStatus::PartTradedQueueing},
                                           StateCase{'6', OrderStatus::AllTraded}, StateCase{'7', OrderStatus::PendingCancel},
                                           StateCase{'8', OrderStatus::PendingCancel}, StateCase{'9', OrderStatus::Canceled},
                                           StateCase{'A', OrderStatus::Canceled}, StateCase{'C', OrderStatus::Canceled},
                                           StateCase{'E', OrderStatus::Canceled}, StateCase{'B', OrderStatus::Error},
                                           StateCase{'D', OrderStatus::NA}, StateCase{'\0', OrderStatus::NA}));

struct SplitCase {
    const char* code;
    const char* commodity;
    const char* contract;
};
class SplitTable : public ::testing::TestWithParam<SplitCase> {};
TEST_P(SplitTable, SplitsAtTheFirstDigit)
{
    std::string commodity, contract;
    splitContractCode(GetParam().code, commodity, contract);
    EXPECT_EQ(GetParam().commodity, commodity);
    EXPECT_EQ(GetParam().contract, contract);
}
INSTANTIATE_TEST_SUITE_P(TapCodes, SplitTable,
                         ::testing::Values(SplitCase{"cu1805", "cu", "1805"}, SplitCase{"IF", "IF", ""},
                                           SplitCase{"1805", "", "1805"}, SplitCase{"ABCDEFGHIJKL1805", "ABCDEFGHIJ", "1805"},
                                           SplitCase{"m123456789012", "m", "1234567890"}, SplitCase{"", "", ""}));

struct DateTimeCase {
    const char* text;
    int date;
    int time;
};
class DateTimeTable : public ::testing::TestWithParam<DateTimeCase> {};
TEST_P(DateTimeTable, ReadsOnlyTheFullShape)
{
    char field[20] = {};
    std::strncpy(field, GetParam().text, sizeof field);
    int date = -1, time = -1;
    parseTapDateTime(field, date, time);
    EXPECT_EQ(GetParam().date, date);
    EXPECT_EQ(GetParam().time, time);
}
INSTANTIATE_TEST_SUITE_P(
    TapCodes, DateTimeTable,
    ::testing::Values(DateTimeCase{"2018-05-21 09:30:15", 20180521, 93015}, DateTimeCase{"2018-05-21 23:59:59", 20180521, 235959},
                      DateTimeCase{"", 0, 0}, DateTimeCase{"2018-05-21", 0, 0}, DateTimeCase{"2018-05-21T09:30:15", 0, 0},
                      DateTimeCase{"2018/05/21 09:30:15", 0, 0}, DateTimeCase{"2018-5-21 09:30:15", 0, 0},
                      DateTimeCase{"2018-05-21 09:30:1", 0, 0}, DateTimeCase{"20x8-05-21 09:30:15", 0, 0}));

TEST(TapCodes, DateTimeNeverReadsBeyondItsField)
{
    // A field narrower than the shape is not read at all.
    const char shortField[10] = {'2', '0', '1', '8', '-', '0', '5', '-', '2', '1'};
    int date = -1, time = -1;
    EXPECT_FALSE(parseTapDateTime(shortField, date, time));
    EXPECT_EQ(0, date);
}

struct TradeDateCase {
    const char* text;
    int date;
};
class TradeDateTable : public ::testing::TestWithParam<TradeDateCase> {};
TEST_P(TradeDateTable, ReadsDigitsAndSeparatedDates)
{
    char field[11] = {};
    std::memcpy(field, GetParam().text, std::min<std::size_t>(std::strlen(GetParam().text), 11));
    int date = -1;
    parseTradeDate(field, date);
    EXPECT_EQ(GetParam().date, date);
}
INSTANTIATE_TEST_SUITE_P(TapCodes, TradeDateTable,
                         ::testing::Values(TradeDateCase{"20180521", 20180521}, TradeDateCase{"2018-05-21", 20180521},
                                           TradeDateCase{"2018/05/21", 0}, TradeDateCase{"2018-0521", 0},
                                           TradeDateCase{"", 0}, TradeDateCase{"201805211", 0},
                                           TradeDateCase{"2018-05-21x", 0}));

struct TypeCase {
    char commodityType;
    InstrumentType type;
};
class InstrumentTypeTable : public ::testing::TestWithParam<TypeCase> {};
TEST_P(InstrumentTypeTable, ComesFromTheCommodityType)
{
    EXPECT_EQ(GetParam().type, tapCommodityTypeToInstrumentType(GetParam().commodityType));
}
INSTANTIATE_TEST_SUITE_P(TapCodes, InstrumentTypeTable,
                         ::testing::Values(TypeCase{'N', InstrumentType::NA}, TypeCase{'P', InstrumentType::Commodity},
                                           TypeCase{'F', InstrumentType::Futures}, TypeCase{'O', InstrumentType::Options},
                                           TypeCase{'Z', InstrumentType::Index}, TypeCase{'T', InstrumentType::Security},
                                           TypeCase{'X', InstrumentType::NA}));

TEST(TapCodes, SidesTypesExchangesAndCurrencies)
{
    EXPECT_EQ(Direction::Buy, tapSideToDirection('B'));
    EXPECT_EQ(Direction::Sell, tapSideToDirection('S'));
    EXPECT_EQ(Direction::NA, tapSideToDirection('N'));
    EXPECT_EQ(OrderType::Market, tapOrderTypeToOrderType('1'));
    EXPECT_EQ(OrderType::Limit, tapOrderTypeToOrderType('2'));
    EXPECT_EQ(OrderType::NA, tapOrderTypeToOrderType('3'));
    EXPECT_EQ(PositionDirection::Long, tapSideToPositionDirection('B'));
    EXPECT_EQ(PositionDirection::NA, tapSideToPositionDirection('X'));

    EXPECT_EQ(Exchange::SHFE, tapExchange("SHFE"));
    EXPECT_EQ(Exchange::Gemini, tapExchange("Gemini"));
    EXPECT_EQ(Exchange::Gemini, tapExchange("MAX"));
    EXPECT_EQ(Exchange::NA, tapExchange("INE")); // after Gemini: not in this adapter's copy
    EXPECT_EQ(Exchange::NA, tapExchange("XYZ"));
    EXPECT_EQ("CFFEX", tapExchangeName(Exchange::CFFEX));
    EXPECT_EQ("", tapExchangeName(Exchange::INE));

    EXPECT_EQ(Currency::HKD, tapCurrency("HKD"));
    EXPECT_EQ(Currency::CNY, tapCurrency("CNY"));
    EXPECT_EQ(Currency::CNY, tapCurrency("RMB"));
    EXPECT_EQ(Currency::NA, tapCurrency("GBP"));
}

TEST(TapCodes, EntryRecordHoldsTheOrderAtTheKitsOffsets)
{
    OrderInsert o{};
    o.m_instrumentKey.m_exchangeID = Exchange::SHFE;
    setText(o.m_instrumentKey.m_instrumentID, "cu1805");
    o.m_direction = Direction::Buy;
    o.m_orderType = OrderType::Limit;
    o.m_volume = 7;
    o.m_price = 3500;
    setText(o.m_orderLocalRef, "R1");
    TapAPINewOrder r;
    ASSERT_EQ(0, fillTapNewOrder(o, r));
    const auto* b = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_STREQ("SHFE", reinterpret_cast<const char*>(b + 21));
    EXPECT_EQ('F', b[32]);
    EXPECT_STREQ("cu", reinterpret_cast<const char*>(b + 33));
    EXPECT_STREQ("1805", reinterpret_cast<const char*>(b + 44));
    const std::pair<int, char> expected[] = {{66, 'N'}, {89, 'N'}, {90, '2'}, {91, 'A'}, {92, '0'}, {113, 'N'}, {114, 'B'}, {115, 'N'},
                                {116, 'N'}, {168, 'N'}, {283, 'N'}, {284, 'N'}, {285, 'N'}, {286, 'Y'}};
    for (const auto& e : expected) EXPECT_EQ(e.second, static_cast<char>(b[e.first])) << e.first;
    double price;
    std::memcpy(&price, b + 169, 8);
    EXPECT_EQ(3500, price);
    uint32_t qty, minQty;
    std::memcpy(&qty, b + 193, 4);
    std::memcpy(&minQty, b + 197, 4);
    EXPECT_EQ(7u, qty);
    EXPECT_EQ(1u, minQty);
    EXPECT_STREQ("R1", reinterpret_cast<const char*>(b + 221));
    EXPECT_EQ(0, b[0]); // the account is the adapter's to fill
}

TEST(TapCodes, OrderAndFillRecordsBecomeFrameworkReports)
{
    TapAPIOrderInfo info{};
    std::strcpy(info.ExchangeNo, "SHFE");
    std::strcpy(info.CommodityNo, "cu");
    std::strcpy(info.ContractNo, "1805");
    std::strcpy(info.OrderInsertTime, "2018-05-21 09:30:15");
    std::strcpy(info.OrderUpdateTime, "2018-05-21 09:31:16");
    info.OrderType = '2';
    info.OrderSide = 'S';
    info.OrderPrice = 50000;
    info.OrderQty = 10;
    info.OrderMatchQty = 4;
    info.OrderState = '5';
    std::memset(info.RefString, 'r', sizeof info.RefString);   // 51 characters, no terminator
    std::memset(info.ErrorText, 'e', sizeof info.ErrorText);
    std::strcpy(info.OrderNo, "TO1");
    OrderRtn rtn{};
    orderInfoToOrderRtn(info, rtn);
    EXPECT_EQ(Exchange::SHFE, rtn.m_orderInsert.m_instrumentKey.m_exchangeID);
    EXPECT_STREQ("cu1805", rtn.m_orderInsert.m_instrumentKey.m_instrumentID);
    EXPECT_EQ(20180521, rtn.m_orderInsert.m_tradingDay);
    EXPECT_EQ(93015, rtn.m_orderInsert.m_insertTime);
    EXPECT_EQ(93116, rtn.m_updateTime);
    EXPECT_EQ(Direction::Sell, rtn.m_orderInsert.m_direction);
    EXPECT_EQ(OrderType::Limit, rtn.m_orderInsert.m_orderType);
    EXPECT_EQ(6, rtn.m_remainVolume);
    EXPECT_EQ(4, rtn.m_tradeVolume);
    EXPECT_EQ(OrderStatus::PartTradedQueueing, rtn.m_status);
    EXPECT_EQ(std::string(31, 'r'), rtn.m_orderInsert.m_orderLocalRef);
    EXPECT_EQ(std::string(51, 'e'), std::string(rtn.m_statusInfo));
    EXPECT_STREQ("TO1", rtn.m_orderInsert.m_orderSysRef);

    std::memset(info.OrderUpdateTime, 0, sizeof info.OrderUpdateTime);
    orderInfoToOrderRtn(info, rtn);
    EXPECT_EQ(0, rtn.m_updateTime);

    TapAPIFillInfo fill{};
    std::strcpy(fill.ExchangeNo, "MAX");
    std::strcpy(fill.CommodityNo, "IF");
    std::strcpy(fill.ContractNo, "1806");
    fill.MatchSide = 'B';
    fill.MatchPrice = 3500.2;
    fill.MatchQty = 2;
    std::strcpy(fill.MatchNo, "M9");
    std::strcpy(fill.MatchDateTime, "2018-05-21 10:00:01");
    std::strcpy(fill.OrderNo, "TO1");
    TradeRtn trade{};
    fillInfoToTradeRtn(fill, "ref", trade);
    EXPECT_EQ(Exchange::Gemini, trade.m_orderInsert.m_instrumentKey.m_exchangeID);
    EXPECT_STREQ("IF1806", trade.m_orderInsert.m_instrumentKey.m_instrumentID);
    EXPECT_EQ(Direction::Buy, trade.m_orderInsert.m_direction);
    EXPECT_STREQ("ref", trade.m_orderInsert.m_orderLocalRef);
    EXPECT_EQ(3500.2, trade.m_tradePrice);
    EXPECT_EQ(2, trade.m_tradeVolume);
    EXPECT_STREQ("M9", trade.m_tradeID);
    EXPECT_EQ(20180521, trade.m_tradeDay);
    EXPECT_EQ(100001, trade.m_tradeTime);

    TapAPIFundData fund{};
    std::strcpy(fund.CurrencyNo, "HKD");
    fund.Available = 1.5;
    fund.CanDraw = 2.5;
    fund.Equity = 3.5;
    fund.FrozenDeposit = 4.5;
    fund.SwapInValue = 5.5;
    fund.SwapOutValue = 6.5;
    AccountInfo account{};
    fundDataToAccountInfo(fund, account);
    EXPECT_EQ(Currency::HKD, account.m_currency);
    EXPECT_EQ(1.5, account.m_available);
    EXPECT_EQ(2.5, account.m_fetch);
    EXPECT_EQ(3.5, account.m_dynamicRights);
    EXPECT_EQ(4.5, account.m_frozenMoney);
    EXPECT_EQ(5.5, account.m_deposit);
    EXPECT_EQ(6.5, account.m_withdraw);
}

} // namespace
