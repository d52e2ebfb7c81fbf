// The request text builder, the code conversions and the row readers, over rows of our own.
#include "CiticRows.h"
#include "RequestText.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Testing/CiticService.h>

#include <gtest/gtest.h>

#include <map>

using namespace QV::Base::Adapter;
using namespace QV::Base::Adapter::CITIC;

namespace {

// A row as a map; a column it lacks reads as empty.
class MapRow : public ValueSource {
public:
    MapRow(std::initializer_list<std::pair<const std::string, std::string>> cells) : m_cells(cells) {}
    std::string text(const char* key) const override
    {
        auto it = m_cells.find(key);
        return it == m_cells.end() ? std::string() : it->second;
    }

private:
    std::map<std::string, std::string> m_cells;
};

} // namespace

TEST(CiticRequestText, ValuesThatWouldForgePiecesAndOverlongTextsAreRefused)
{
    RequestText ok;
    ok.add("stock_code", "600000").add("entrust_amount", 100).addPrice("entrust_price", 10.5).add("position_str", "");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ("stock_code:600000,entrust_amount:100,entrust_price:10.50000,position_str:", ok.text());
    for (const char* bad : {"600000,entrust_amount:100000", "a:b", "x\ny", "tab\there", "del\x7f"}) {
        RequestText t;
        t.add("stock_code", bad).add("batch_no", "1");
        EXPECT_FALSE(t.ok()) << bad;
        EXPECT_EQ(std::string::npos, t.error().find(bad)); // the value is not repeated
    }
    RequestText full;
    full.add("k", std::string(509, 'x'));
    EXPECT_TRUE(full.ok()); // 511 bytes
    full.add("m", "");
    EXPECT_FALSE(full.ok()); // refused, not cut
    RequestText huge;
    huge.addPrice("entrust_price", 1e300);
    EXPECT_FALSE(huge.ok());
    // Each accepted value comes back from the service's parser as exactly what was given.
    RequestText t;
    t.add("password", "p~w;d").add("op_station", "MAC 00-11|IP;1.2.3.4").add("code", "测试");
    std::vector<std::pair<std::string, std::string>> fields;
    ASSERT_TRUE(QV::Testing::CiticService::parseText(t.text(), fields));
    ASSERT_EQ(3u, fields.size());
    EXPECT_EQ("MAC 00-11|IP;1.2.3.4", fields[1].second);
}

TEST(CiticRequestText, LogFormLeavesOutPasswordAndToken)
{
    EXPECT_EQ("fund_account:1,password:,user_token:,op_station:X",
              RequestText::forLog("fund_account:1,password:246810,user_token:TK9,op_station:X"));
    EXPECT_EQ("password:", RequestText::forLog("password:secret"));
    EXPECT_EQ("", RequestText::forLog(""));
}

TEST(CiticCodes, OrderStatusAndDirection)
{
    const std::pair<char, OrderStatus> statuses[] = {
        {'0', OrderStatus::NA},         {'1', OrderStatus::NA},        {'2', OrderStatus::NoTradeQueueing},
        {'3', OrderStatus::NoTradeQueueing}, {'4', OrderStatus::PartTradedQueueing}, {'5', OrderStatus::PartTradedCanceled},
        {'6', OrderStatus::Canceled},   {'7', OrderStatus::PartTradedQueueing}, {'8', OrderStatus::AllTraded},
        {'9', OrderStatus::Canceled},   {'A', OrderStatus::NA},        {'\0', OrderStatus::NA}};
    for (const auto& s : statuses) EXPECT_EQ(s.second, toOrderStatus(s.first)) << s.first;
    const struct {
        const char* prop;
        char bs;
        const char* code;
        Direction want;
    } directions[] = {
        {"0", '1', "600000", Direction::Buy},      {"0", '2', "600000", Direction::Sell},
        {"0", '3', "600000", Direction::NA},       {"N", '1', "159919", Direction::ETFPur},
        {"N", '1', "600000", Direction::ETFRed},   {"N", '2', "510050", Direction::ETFRed},
        {"N", '2', "600036", Direction::ETFPur},   {"N", '9', "510050", Direction::NA},
        {"R3", '1', "600000", Direction::RepayStock}, {"R3", 'x', "", Direction::RepayStock},
        {"00", '1', "600000", Direction::NA},      {"", '1', "600000", Direction::NA},
        {"N", '1', "5", Direction::ETFRed},
    };
    for (const auto& d : directions) EXPECT_EQ(d.want, toDirection(d.prop, d.bs, d.code)) << d.prop << d.bs << d.code;
}

TEST(CiticRows, PushRowsByRealTypeAndStatus)
{
    CiticOrderPush order;
    std::shared_ptr<CiticTradePush> trade;
    MapRow fill{{"batch_no", "R1"}, {"stock_code", "600000"}, {"exchange_type", "2"}, {"entrust_status", "7"},
                {"real_type", "0"}, {"real_status", "0"}, {"business_no", "B9"}, {"business_amount", "300"},
                {"business_price", "10.55"}, {"business_time", "93015"}};
    EXPECT_EQ(PushRow::Report, readPushRow(fill, StockMode, order, trade));
    ASSERT_TRUE(trade);
    EXPECT_EQ("R1", textOf(trade->batchNo));
    EXPECT_EQ(Exchange::SZSE, trade->exchangeID);
    EXPECT_EQ(300, trade->businessAmount);
    EXPECT_EQ(OrderStatus::PartTradedQueueing, order.status);
    MapRow notFilled{{"batch_no", "R1"}, {"real_type", "0"}, {"real_status", "1"}, {"entrust_status", "2"}};
    EXPECT_EQ(PushRow::Report, readPushRow(notFilled, StockMode, order, trade));
    EXPECT_FALSE(trade);
    MapRow skipped{{"batch_no", "R1"}, {"real_type", "2"}, {"real_status", "2"}};
    EXPECT_EQ(PushRow::Skip, readPushRow(skipped, StockMode, order, trade));
    MapRow option{{"batch_no", "R2"}, {"option_code", "10002001"}, {"stock_code", "600000"}, {"real_type", "1"}};
    readPushRow(option, OptionMode, order, trade);
    EXPECT_EQ("10002001", textOf(order.code));
    // Values beyond their fields are cut, not overflowed.
    MapRow longer{{"batch_no", std::string(100, 'b')}, {"real_type", "0"}, {"real_status", "0"},
                  {"business_no", std::string(100, 'n')}};
    readPushRow(longer, StockMode, order, trade);
    EXPECT_EQ(31u, textOf(order.batchNo).size());
    EXPECT_EQ(31u, textOf(trade->businessNo).size());
}

TEST(CiticRows, CreditOrderAndTradeKinds)
{
    const struct {
        const char* prop;
        const char* kind;
        const char* cashgroup;
        const char* bs;
        HedgeFlag hedge;
        Direction direction;
        bool warning;
    } orders[] = {
        {"0", "0", "", "1", HedgeFlag::Collateral, Direction::CollateralBuy, false},
        {"0", "0", "", "2", HedgeFlag::Collateral, Direction::CollateralSell, false},
        {"0", "6", "", "1", HedgeFlag::Margin, Direction::MarginTrade, false},
        {"0", "6", "", "2", HedgeFlag::Margin, Direction::RepayMargin, false},
        {"0", "7", "1", "1", HedgeFlag::Short, Direction::RepayStock, false},
        {"0", "7", "2", "2", HedgeFlag::SpecialShort, Direction::ShortSell, false},
        {"0", "7", "3", "2", HedgeFlag::NA, Direction::ShortSell, true},
        {"0", "9", "", "1", HedgeFlag::NA, Direction::Buy, false},
        {"R3", "6", "", "1", HedgeFlag::NA, Direction::RepayStock, false},
    };
    for (const auto& c : orders) {
        SCOPED_TRACE(std::string(c.kind) + c.cashgroup + c.bs);
        MapRow row{{"entrust_prop", c.prop}, {"entrust_type", c.kind}, {"cashgroup_prop", c.cashgroup},
                   {"entrust_bs", c.bs}, {"stock_code", "600000"}};
        OrderQryRsp out;
        bool warning = false;
        readOrderRow(row, CreditMode, "880001", out, warning);
        EXPECT_EQ(c.hedge, out.m_orderRtn.m_orderInsert.m_hedgeFlag);
        EXPECT_EQ(c.direction, out.m_orderRtn.m_orderInsert.m_direction);
        EXPECT_EQ(c.warning, warning);
        EXPECT_EQ("880001", textOf(out.m_orderRtn.m_orderInsert.m_accountID));
    }
    // Fills name the kind in real_type: "9" collateral, "7" without a hedge flag.
    const struct {
        const char* kind;
        const char* bs;
        HedgeFlag hedge;
        Direction direction;
    } trades[] = {{"9", "1", HedgeFlag::Collateral, Direction::CollateralBuy},
                  {"0", "1", HedgeFlag::NA, Direction::Buy},
                  {"7", "1", HedgeFlag::NA, Direction::RepayStock},
                  {"6", "2", HedgeFlag::Margin, Direction::RepayMargin}};
    for (const auto& c : trades) {
        MapRow row{{"entrust_prop", "0"}, {"real_type", c.kind}, {"entrust_bs", c.bs}, {"date", "20260105"},
                   {"init_date", "20260101"}, {"serial_no", "S7"}, {"business_no", "B7"}};
        TradeQryRsp out;
        readTradeRow(row, CreditMode, false, "880001", out);
        EXPECT_EQ(c.hedge, out.m_tradeRtn.m_orderInsert.m_hedgeFlag) << c.kind;
        EXPECT_EQ(c.direction, out.m_tradeRtn.m_orderInsert.m_direction) << c.kind;
        EXPECT_EQ(20260105, out.m_tradeRtn.m_tradeDay);
        EXPECT_EQ("S7", textOf(out.m_tradeRtn.m_tradeID));
    }
}

TEST(CiticRows, OrderTradePositionDetailAndAccountFields)
{
    MapRow order{{"position_str", "P1"}, {"entrust_no", "1001"}, {"exchange_type", "1"}, {"option_code", "10002001"},
                 {"entrust_price", "0.2150"}, {"entrust_amount", "1000.9"}, {"business_amount", "300"},
                 {"withdraw_amount", "200"}, {"entrust_time", "93000"}, {"entrust_date", "20260105"},
                 {"entrust_status", "7"}, {"entrust_prop", "0"}, {"entrust_oc", "C"}, {"covered_flag", "1"}, {"entrust_bs", "1"}};
    OrderQryRsp o;
    bool warning = false;
    readOrderRow(order, OptionMode, "880001", o, warning);
    EXPECT_EQ(1000, o.m_orderRtn.m_orderInsert.m_volume);
    EXPECT_EQ(300, o.m_orderRtn.m_tradeVolume);
    EXPECT_EQ(500, o.m_orderRtn.m_remainVolume);
    EXPECT_EQ(OffsetFlag::Close, o.m_orderRtn.m_orderInsert.m_offsetFlag);
    EXPECT_EQ(Direction::Covered, o.m_orderRtn.m_orderInsert.m_direction);
    EXPECT_EQ(OrderType::Limit, o.m_orderRtn.m_orderInsert.m_orderType);
    EXPECT_EQ(OrderStatus::PartTradedQueueing, o.m_orderRtn.m_status);
    EXPECT_EQ("10002001", textOf(o.m_orderRtn.m_orderInsert.m_instrumentKey.m_instrumentID));
    EXPECT_EQ("", textOf(o.m_orderRtn.m_orderInsert.m_userID)); // not in credit mode

    TradeQryRsp t;
    MapRow trade{{"business_price", "10.55"}, {"business_amount", "300"}, {"business_time", "93015"},
                 {"init_date", "20260101"}, {"date", "20260105"}, {"business_no", "B1"}, {"serial_no", "S1"},
                 {"entrust_prop", "0"}, {"entrust_bs", "2"}};
    readTradeRow(trade, StockMode, true, "880001", t);
    EXPECT_DOUBLE_EQ(10.55, t.m_tradeRtn.m_tradePrice);
    EXPECT_EQ(20260101, t.m_tradeRtn.m_tradeDay); // history: init_date
    EXPECT_EQ(Direction::Sell, t.m_tradeRtn.m_orderInsert.m_direction);
    readTradeRow(trade, OptionMode, false, "880001", t);
    EXPECT_EQ("B1", textOf(t.m_tradeRtn.m_tradeID));

    PositionQryRsp p;
    MapRow credit{{"current_amount", "1000"}, {"real_buy_amount", "300"}, {"entrust_sell_amount", "200"},
                  {"real_sell_amount", "50"}, {"enable_amount", "900"}, {"exchange_type", "2"}};
    readPositionRow(credit, CreditMode, "880001", p);
    EXPECT_EQ(1000, p.m_positionStatics.m_position);
    EXPECT_EQ(700, p.m_positionStatics.m_oldPosition);
    EXPECT_EQ(150, p.m_positionStatics.m_frozenVol);
    EXPECT_EQ(HedgeFlag::Collateral, p.m_positionStatics.m_hedgeFlag);
    EXPECT_EQ(PositionDirection::Long, p.m_positionStatics.m_direction);
    EXPECT_EQ(Exchange::SZSE, p.m_positionStatics.m_instrumentKey.m_exchangeID);
    MapRow stock{{"current_amount", "1000"}, {"enable_amount", "800"}};
    readPositionRow(stock, StockMode, "880001", p);
    EXPECT_EQ(200, p.m_positionStatics.m_frozenVol);
    EXPECT_EQ(InstrumentType::Security, p.m_positionStatics.m_instrumentType);

    PositionDetailsQryRsp d;
    MapRow detail{{"compact_type", "1"}, {"compact_source", "1"}, {"money_type", "2"}, {"business_price", "10.25"},
                  {"open_date", "20260106"}, {"real_compact_amount", "300.7"}};
    readPositionDetailRow(detail, "880001", d);
    EXPECT_EQ(PositionDirection::Short, d.m_positionDetail.m_direction);
    EXPECT_EQ(HedgeFlag::SpecialShort, d.m_positionDetail.m_hedgeFlag);
    EXPECT_EQ(Currency::HKD, d.m_positionDetail.m_currency);
    EXPECT_DOUBLE_EQ(10.25, d.m_positionDetail.m_openPrice);
    EXPECT_EQ(300, d.m_positionDetail.m_position);
    EXPECT_EQ(20260106, d.m_positionDetail.m_tradingDay);

    AccountQryRsp a;
    MapRow option{{"fund_asset", "1000"}, {"enable_bail_balance", "300"}};
    readAccount(option, OptionMode, "880001", a);
    EXPECT_DOUBLE_EQ(1000, a.m_accountInfo.m_balance);
    EXPECT_DOUBLE_EQ(300, a.m_accountInfo.m_available);
    EXPECT_DOUBLE_EQ(700, a.m_accountInfo.m_frozenMoney);
    EXPECT_EQ(Currency::CNY, a.m_accountInfo.m_currency);
    // Missing or hostile numbers read as 0, never as another field's text or a trap.
    MapRow hostile{{"enable_balance", "nan"}, {"fetch_balance", "1e999"}, {"market_value", "-"}};
    readAccount(hostile, StockMode, "880001", a);
    EXPECT_DOUBLE_EQ(0, a.m_accountInfo.m_available);
    EXPECT_DOUBLE_EQ(0, a.m_accountInfo.m_fetch);
    EXPECT_EQ(0, leadingInteger("99999999999999999999999"));
    EXPECT_EQ(2147483647, clampInt(leadingInteger("3000000000")));
}
