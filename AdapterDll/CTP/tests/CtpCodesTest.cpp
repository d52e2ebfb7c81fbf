// The code tables and record conversions, case by case.
#include "CtpCodes.h"

#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

using namespace QV::Base::Adapter;
using namespace QV::Base::Adapter::CtpCodes;

TEST(CtpCodes, ExchangeNames)
{
    const struct {
        const char* name;
        Exchange exchange;
    } cases[] = {{"CZCE", Exchange::CZCE}, {"CFFEX", Exchange::CFFEX}, {"DCE", Exchange::DCE}, {"SHFE", Exchange::SHFE},
                 {"INE", Exchange::NA},    {"shfe", Exchange::NA},     {"", Exchange::NA}};
    for (const auto& c : cases) {
        char field[9] = {};
        std::strncpy(field, c.name, 8);
        EXPECT_EQ(c.exchange, originExchangeToExchange(field)) << c.name;
    }
    char full[9];
    std::memcpy(full, "SHFESHFE", 8);
    full[8] = 'X'; // no terminating zero: read within the field only
    EXPECT_EQ(Exchange::NA, originExchangeToExchange(full));
}

TEST(CtpCodes, TimesAndDates)
{
    const struct {
        const char* text;
        int value;
    } times[] = {{"09:30:05", 93005}, {"9:30:05", 0}, {"09-30-05", 0}, {"0a:30:05", 0}, {"23:59:59", 235959}, {"", 0}};
    for (const auto& c : times) {
        char field[9] = {};
        std::strncpy(field, c.text, 8);
        EXPECT_EQ(c.value, originTimeToInt(field)) << c.text;
    }
    char date[9] = "20240105";
    EXPECT_EQ(20240105, originDateToInt(date));
    std::strcpy(date, "2024-1-5");
    EXPECT_EQ(0, originDateToInt(date));
}

TEST(CtpCodes, OrderEntryCodesAndTheirWayBack)
{
    EXPECT_EQ('1', toOrderPriceType(OrderType::Market));
    EXPECT_EQ('2', toOrderPriceType(OrderType::Limit));
    EXPECT_EQ(0, toOrderPriceType(OrderType::LimitStop));
    EXPECT_EQ('0', toDirection(Direction::Buy));
    EXPECT_EQ('1', toDirection(Direction::Sell));
    EXPECT_EQ(0, toDirection(Direction::Short));
    const struct {
        OffsetFlag flag;
        char code;
        OffsetFlag back;
    } offsets[] = {{OffsetFlag::Open, '0', OffsetFlag::Open},
                   {OffsetFlag::Close, '1', OffsetFlag::Close},
                   {OffsetFlag::CloseToday, '3', OffsetFlag::CloseToday},
                   {OffsetFlag::CloseYesterday, '4', OffsetFlag::CloseYesterday},
                   {OffsetFlag::NA, 0, OffsetFlag::NA}};
    for (const auto& c : offsets) {
        EXPECT_EQ(c.code, toOffsetFlag(c.flag));
        EXPECT_EQ(c.back, originOffsetToOffsetFlag(c.code));
    }
    EXPECT_EQ(OffsetFlag::Close, originOffsetToOffsetFlag('2')); // forced close
    EXPECT_EQ('3', toHedgeFlag(HedgeFlag::Hedge));
    EXPECT_EQ(0, toHedgeFlag(HedgeFlag::Margin));

    const struct {
        const char* text;
        int ref;
    } refs[] = {{"12", 12}, {"", 0}, {"1a", 0}, {"2147483647", 2147483647}, {"2147483648", 0}, {"99999999999", 0}};
    for (const auto& c : refs) {
        char field[32] = {};
        std::strncpy(field, c.text, 31);
        EXPECT_EQ(c.ref, toOrderActionRef(field, sizeof field)) << c.text;
    }
}

TEST(CtpCodes, OrderStatusesAndCurrencies)
{
    const std::pair<char, OrderStatus> statuses[] = {
        {'0', OrderStatus::AllTraded},       {'1', OrderStatus::PartTradedQueueing},
        {'2', OrderStatus::PartTradedNotQueueing}, {'3', OrderStatus::NoTradeQueueing},
        {'4', OrderStatus::NoTradeNotQueueing},    {'5', OrderStatus::Canceled},
        {'a', OrderStatus::NA}};
    for (const auto& c : statuses) EXPECT_EQ(c.second, originStatusToOrderStatus(c.first)) << c.first;
    const std::pair<const char*, Currency> currencies[] = {
        {"RMB", Currency::CNY}, {"CNY", Currency::CNY}, {"USD", Currency::USD}, {"HKD", Currency::HKD}, {"XYZ", Currency::NA}};
    for (const auto& c : currencies) {
        char field[4] = {};
        std::strncpy(field, c.first, 3);
        EXPECT_EQ(c.second, originCurrencyToCurrency(field, sizeof field)) << c.first;
    }
}

TEST(CtpCodes, InstrumentTypes)
{
    const struct {
        char productClass, optionsType;
        InstrumentType type;
    } cases[] = {{'1', 0, InstrumentType::Futures},         {'3', 0, InstrumentType::Futures},
                 {'5', 0, InstrumentType::Futures},         {'2', '1', InstrumentType::FutureOptionsCall},
                 {'2', '2', InstrumentType::FutureOptionsPut}, {'6', '1', InstrumentType::StockOptionsCall},
                 {'6', '2', InstrumentType::StockOptionsPut},  {'4', 0, InstrumentType::NA}};
    for (const auto& c : cases) EXPECT_EQ(c.type, originTypeToInstrumentType(c.productClass, c.optionsType));
}

TEST(CtpCodes, InstrumentRowKeepsItsCodeAsNameAndRefusesUnknownExchangesAndTypes)
{
    CThostFtdcInstrumentField in{};
    std::strcpy(in.InstrumentID, "cu1805");
    std::strcpy(in.ExchangeID, "SHFE");
    std::strcpy(in.InstrumentName, "copper");
    in.ProductClass = '1';
    in.DeliveryYear = 2018;
    in.DeliveryMonth = 5;
    in.UnderlyingMultiple = 1e300;
    Instrument out{};
    std::string why;
    ASSERT_TRUE(originInfoToInstrument(in, out, why));
    EXPECT_STREQ("cu1805", out.m_insName);
    EXPECT_EQ(20180501, out.m_delivDate);
    EXPECT_EQ(0, out.m_underlyingMultiple);
    std::strcpy(in.ExchangeID, "INE");
    EXPECT_FALSE(originInfoToInstrument(in, out, why));
    EXPECT_EQ("exchange", why);
    std::strcpy(in.ExchangeID, "DCE");
    in.ProductClass = '4';
    EXPECT_FALSE(originInfoToInstrument(in, out, why));
    EXPECT_EQ("type", why);
}

TEST(CtpCodes, DepthDataBecomesATickWithoutTheKitsNoValueMarks)
{
    CThostFtdcDepthMarketDataField in{};
    std::strcpy(in.InstrumentID, "sc1805");
    std::strcpy(in.ExchangeID, "INE");
    in.LastPrice = DBL_MAX;
    in.OpenPrice = 400.5;
    in.OpenInterest = 1e30;
    in.Volume = 12;
    in.BidPrice1 = 400;
    in.BidVolume1 = 3;
    in.AskPrice5 = std::nan("");
    std::strcpy(in.UpdateTime, "10:01:02");
    in.UpdateMillisec = 2000;
    L1Tick tick{};
    EXPECT_FALSE(originInfoToL1Tick(in, "CTPQUOTES", {}, tick));
    tick = L1Tick{};
    ASSERT_TRUE(originInfoToL1Tick(in, "CTPQUOTES", {{"sc1805", Exchange::SHFE}}, tick));
    EXPECT_EQ(361, +tick.m_length);
    EXPECT_EQ(0, std::memcmp(tick.m_source, "CTPQUOTE", 8));
    EXPECT_EQ(Exchange::SHFE, Exchange(tick.m_instrumentKey.m_exchangeID));
    EXPECT_EQ(0, +tick.m_lastPrice);
    EXPECT_EQ(400.5, +tick.m_openPrice);
    EXPECT_EQ(0, +tick.m_openInterest);
    EXPECT_EQ(12, +tick.m_volume);
    EXPECT_EQ(400, +tick.m_bidPrice[0]);
    EXPECT_EQ(3, +tick.m_bidVolume[0]);
    EXPECT_EQ(0, +tick.m_askPrice[4]);
    EXPECT_EQ(100102000, +tick.m_updateTime);
    in.OpenInterest = 1234.9;
    ASSERT_TRUE(originInfoToL1Tick(in, "", {{"sc1805", Exchange::SHFE}}, tick));
    EXPECT_EQ(1234, +tick.m_openInterest);
}

TEST(CtpCodes, PositionsAndAccounts)
{
    CThostFtdcInvestorPositionField p{};
    std::strcpy(p.InstrumentID, "cu1805");
    std::strcpy(p.InvestorID, "demo");
    p.PosiDirection = '1'; // net
    p.Position = 10;
    p.TodayPosition = 4;
    p.LongFrozen = 3;
    p.ShortFrozen = 1;
    PositionQryRsp rsp = originPositionToPositionQryRsp(p);
    EXPECT_EQ(PositionDirection::NA, rsp.m_positionStatics.m_direction);
    EXPECT_EQ(7, rsp.m_positionStatics.m_canCloseVol);
    EXPECT_EQ(6, rsp.m_positionStatics.m_oldPosition);
    EXPECT_EQ(4, rsp.m_positionStatics.m_frozenVol);
    p.PosiDirection = '2';
    EXPECT_EQ(9, originPositionToPositionQryRsp(p).m_positionStatics.m_canCloseVol);

    CThostFtdcTradingAccountField a{};
    std::strcpy(a.CurrencyID, "USD");
    a.Balance = 5;
    const AccountQryRsp account = originAccountToAccountQryRsp(a);
    EXPECT_EQ(Currency::USD, account.m_accountInfo.m_currency);
    EXPECT_EQ(5, account.m_accountInfo.m_dynamicRights);
}

TEST(CtpCodes, FlowPathHoldsTheUserAsOneSafeName)
{
    EXPECT_EQ("Trade_CTP_demo_20240105", flowPath("Trade", "demo", "20240105"));
    const std::string path = flowPath("MktInfo", "../../etc", "20240105");
    EXPECT_EQ(std::string::npos, path.find('/'));
    EXPECT_EQ(0u, path.rfind("MktInfo_CTP_", 0));
}

} // namespace
