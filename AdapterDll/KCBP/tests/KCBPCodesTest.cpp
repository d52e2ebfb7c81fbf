#include "KCBPCodes.h"
#include "KCBPRows.h"

#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

#include <map>

using namespace QV::Base::Adapter;

namespace {
const int SSE = 5, SZSE = 6, HKEX = 7, NA = 0;
const int Limit = 2, Market = 1;
const int Buy = 1, Sell = 2, Short = 10;
const int FAK = 2, FAK5 = 3, FOK = 4, FOK5 = 5, Followed = 6, Counter = 7, FAK5L = 8;
} // namespace

TEST(KCBPCodes, MarketOfEveryExchange)
{
    const std::map<int, std::string> table = {{SSE, "1"},      {SZSE, "0"},   {1, "CZCE"},  {2, "CFFEX"},
                                              {3, "DCE"},      {4, "SHFE"},   {HKEX, "HKEX"}, {8, "SGX"},
                                              {9, "NASDAQ"},   {10, "NYSE"},  {11, "BATS"}, {NA, ""},
                                              {12, ""},        {-3, ""}};
    for (const auto& c : table) EXPECT_EQ(ExchangeToKCBPMarket(c.first), c.second) << c.first;
    EXPECT_EQ(KCBPMarketToExchange("1"), Exchange::SSE);
    EXPECT_EQ(KCBPMarketToExchange("0"), Exchange::SZSE);
    EXPECT_EQ(KCBPMarketToExchange("2"), Exchange::NA);
    EXPECT_EQ(KCBPMarketToExchange(""), Exchange::NA);
}

TEST(KCBPCodes, BsflagOfOrderKinds)
{
    struct Case {
        int type, attr, dir, exchange;
        const char* flag;
    } cases[] = {
        {Limit, 0, Buy, SSE, "B"},       {Limit, 0, Sell, SZSE, "S"},     {Limit, 0, 3, SSE, "82"},
        {Limit, 0, 4, SSE, "84"},        {Limit, 0, 5, SSE, "2f"},        {Limit, 0, 6, SSE, "2g"},
        {Limit, 0, 7, SSE, "85"},        {Limit, 0, 8, SSE, "86"},        {Limit, 0, 9, SSE, "89"},
        {Limit, 0, 13, SSE, "7"},        {Limit, 0, Short, SSE, ""},      {Limit, 0, 0, SSE, ""},
        {Market, FAK5, Buy, SSE, "d"},   {Market, FAK5, Sell, SSE, "i"},  {Market, FAK5L, Buy, SSE, "q"},
        {Market, FAK5L, Sell, SSE, "r"}, {Market, FAK, Buy, SSE, ""},     {Market, FAK5L, Buy, SZSE, ""},
        {Market, FAK, Buy, SZSE, "e"},   {Market, FOK, Sell, SZSE, "j"},  {Market, FAK5, Buy, SZSE, "d"},
        {Market, FAK5, Short, SZSE, "i"}, {Market, Followed, Buy, SZSE, "b"}, {Market, Followed, Sell, HKEX, "g"},
        {Market, Counter, Buy, SZSE, "a"}, {Market, Counter, Sell, SZSE, "f"}, {Market, FOK5, Buy, SZSE, ""},
        {Market, FOK5, Sell, SSE, ""},   {3, 0, Buy, SSE, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToKCBPBsflag(c.type, c.attr, c.dir, c.exchange), c.flag)
            << c.type << " " << c.attr << " " << c.dir << " " << c.exchange;
}

TEST(KCBPCodes, BsflagAndStatusBack)
{
    for (const char* b : {"a", "b", "c", "d", "e", "q", "B"}) EXPECT_EQ(KCBPBsflagToDirection(b), Direction::Buy) << b;
    for (const char* s : {"f", "g", "h", "i", "j", "r", "S"}) EXPECT_EQ(KCBPBsflagToDirection(s), Direction::Sell) << s;
    for (const char* n : {"s", "", "BB", "0"}) EXPECT_EQ(KCBPBsflagToDirection(n), Direction::NA) << n;
    const std::map<std::string, OrderStatus> status = {
        {"0", OrderStatus::Submitting},         {"1", OrderStatus::Submitting},   {"A", OrderStatus::Submitting},
        {"D", OrderStatus::Submitting},         {"2", OrderStatus::NoTradeQueueing}, {"3", OrderStatus::NoTradeQueueing},
        {"4", OrderStatus::PartTradedCanceled}, {"5", OrderStatus::PartTradedCanceled}, {"6", OrderStatus::Canceled},
        {"7", OrderStatus::PartTradedQueueing}, {"8", OrderStatus::AllTraded},    {"9", OrderStatus::Error},
        {"10", OrderStatus::NA},                {"", OrderStatus::NA},            {"a", OrderStatus::NA}};
    for (const auto& c : status) EXPECT_EQ(KCBPOrderStatusToStatus(c.first), c.second) << c.first;
}

TEST(KCBPCodes, PricesGoOutAsWritten)
{
    EXPECT_EQ(KCBPPriceText(10.5), "10.5");
    EXPECT_EQ(KCBPPriceText(12.345678), "12.345678");
    EXPECT_EQ(KCBPPriceText(1234567), "1234567");
    EXPECT_EQ(KCBPPriceText(0.001), "0.001");
    EXPECT_EQ(KCBPPriceText(0), "0");
}

TEST(KCBPCodes, RecordTexts)
{
    RspInfo info = makeRspInfo(-1, "pKCBPHandle is NULL");
    EXPECT_EQ(toString(info), "m_requestID:0, m_errorID:-1, m_errorMsg:pKCBPHandle is NULL");
    OrderInsert o{};
    o.m_instrumentKey.m_exchangeID = Exchange::SSE;
    setText(o.m_instrumentKey.m_instrumentID, "600000");
    setText(o.m_orderLocalRef, "L1");
    o.m_direction = Direction::Buy;
    o.m_price = 12.345678;
    o.m_volume = 100;
    o.m_orderType = OrderType::Limit;
    o.m_triggerPrice = 1234567;
    EXPECT_EQ(toString(o),
              "m_instrumentKey:m_exchangeID:5, m_instrumentID:600000, m_tradingDay:0, m_insertTime:0, m_frontID:0, "
              "m_sessionID:0, m_orderLocalRef:L1, m_orderSysRef:, m_offsetFlag:0, m_hedgeFlag:0, m_direction:1, "
              "m_price:12.3457, m_volume:100, m_minVolume:0, m_stopPrice:0, m_orderType:2, m_orderAttr:0, m_txt:, "
              "m_gtdDate:0, m_gtdTime:0, m_condType:0, m_triggerPrice:1.23457e+06, m_spreadPrice:0, m_condDate:0, "
              "m_condTime:0, m_currency:0");
    OrderCancel c{};
    setText(c.m_orderSysID, "12345");
    c.m_direction = Direction::Sell;
    EXPECT_EQ(toString(c), "m_instrumentKey:m_exchangeID:0, m_instrumentID:, m_frontID:0, m_sessionID:0, "
                           "m_orderLocalRef:, m_actionLocalRef:, m_orderSysID:12345, m_txt:, m_direction:2");
}

TEST(KCBPCodes, MessagesAndFieldsAreCutAtCharacterBoundaries)
{
    std::string msg(126, 'a');
    msg += "\xe6\x88\x90"; // a three-byte character across the 127-byte limit
    RspInfo info = makeRspInfo(1, msg);
    EXPECT_EQ(std::string(info.m_errorMsg), std::string(126, 'a'));
    char field[4];
    copyCut(field, "ab\xe6\x88\x90");
    EXPECT_STREQ(field, "ab");
}

TEST(KCBPRows, NumberReading)
{
    struct IntCase {
        const char* text;
        bool ok;
        int32_t value;
    } ints[] = {{"093015", true, 93015}, {"12:30", true, 12},      {"", true, 0},          {"  ", true, 0},
                {" -5", true, -5},       {"abc", false, 0},        {"2147483647", true, 2147483647},
                {"2147483648", false, 0}, {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
                {"-0", true, 0},         {"999999999", true, 999999999}, {"1.5", true, 1}};
    for (const auto& c : ints) {
        int32_t v = -7;
        EXPECT_EQ(parseKCBPInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    struct DblCase {
        const char* text;
        bool ok;
        double value;
    } dbls[] = {{"12.5abc", true, 12.5}, {"  12.5", true, 12.5}, {"", true, 0},       {"1e3", true, 1000},
                {"x1", false, 0},        {"inf", false, 0},      {"nan", false, 0},   {"1e999", false, 0},
                {".5", true, 0.5},       {"-", false, 0},        {"10.5000", true, 10.5}, {"-0.0001", true, -0.0001},
                {"5.", true, 5},         {"1.2.3", true, 1.2},   {"1234567890.12345", true, 1234567890.12345},
                {"12345678901234567.5", true, 12345678901234567.5}};
    for (const auto& c : dbls) {
        double v = -7;
        EXPECT_EQ(parseKCBPDouble(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

namespace {
KCBPColumnReader reader(const std::map<std::string, std::string>& cols)
{
    return [cols](const char* name, std::string& out) {
        auto it = cols.find(name);
        out = it == cols.end() ? std::string() : it->second;
        return it != cols.end();
    };
}
} // namespace

TEST(KCBPRows, AccountRowMapping)
{
    AccountQryRsp row;
    std::string text, error;
    ASSERT_TRUE(readAccountRow(reader({{"custid", "1001"}, {"fundid", "000000012345"}, {"fundbal", "1000.5"},
                                       {"fundavl", "800"}, {"marketvalue", "5000"}, {"fund", "1200"},
                                       {"stkvalue", "3800"}, {"fundfrz", "200.5"}, {"fundlastbal", "990"}}),
                               row, text, error));
    const AccountInfo& a = row.m_accountInfo;
    EXPECT_EQ(a.m_balance, 1000.5);
    EXPECT_EQ(a.m_available, 800);
    EXPECT_EQ(a.m_dynamicRights, 5000);
    EXPECT_EQ(a.m_reverseRepoMV, 1200);
    EXPECT_EQ(a.m_totalMV, 3800);
    EXPECT_EQ(a.m_stockMV, 3800);
    EXPECT_EQ(a.m_frozenMoney, 200.5);
    EXPECT_EQ(a.m_preBalance, 990);
    EXPECT_EQ(a.m_currency, Currency::CNY);
    EXPECT_STREQ(a.m_accountID, "000000012345");
    EXPECT_EQ(text.substr(0, 14), "custid1001||fu");
    EXPECT_FALSE(readAccountRow(reader({{"fundbal", "abc"}}), row, text, error));
    EXPECT_NE(error.find("fundbal"), std::string::npos);
}

TEST(KCBPRows, OrderRowMapping)
{
    std::map<std::string, std::string> cols = {
        {"poststr", "17"},   {"orderdate", "20240102"}, {"ordersno", "12345"},   {"bsflag", "q"},
        {"reporttime", "093015"}, {"opertime", "93100"}, {"market", "1"},        {"stkcode", "600000"},
        {"orderprice", "10.5"}, {"orderqty", "1000"},   {"matchqty", "300"},      {"matchamt", "3030"},
        {"cancelqty", "700"}, {"orderstatus", "7"}};
    OrderQryRsp row;
    std::string text, error;
    double amount = 1;
    ASSERT_TRUE(readOrderRow(reader(cols), true, row, amount, text, error));
    const OrderRtn& r = row.m_orderRtn;
    EXPECT_STREQ(row.m_posiStr, "17");
    EXPECT_EQ(r.m_orderInsert.m_tradingDay, 20240102);
    EXPECT_STREQ(r.m_orderInsert.m_orderSysRef, "12345");
    EXPECT_EQ(r.m_orderInsert.m_direction, Direction::Buy);
    EXPECT_EQ(r.m_orderInsert.m_insertTime, 93015);
    EXPECT_EQ(r.m_updateTime, 93100);
    EXPECT_EQ(r.m_orderInsert.m_instrumentKey.m_exchangeID, Exchange::SSE);
    EXPECT_EQ(r.m_orderInsert.m_volume, 1000);
    EXPECT_EQ(r.m_tradeVolume, 300);
    EXPECT_EQ(r.m_remainVolume, 700);
    EXPECT_EQ(r.m_status, OrderStatus::PartTradedQueueing);
    EXPECT_EQ(amount, 3030);
    EXPECT_EQ(text.substr(0, 22), "poststr:17||orderdate:");
    // Overlong texts are cut into their fields; a column the row lacks reads empty.
    cols["poststr"] = std::string(300, 'p');
    cols["stkcode"] = std::string(40, 's');
    cols.erase("market");
    ASSERT_TRUE(readOrderRow(reader(cols), false, row, amount, text, error));
    EXPECT_EQ(std::string(row.m_posiStr), std::string(99, 'p'));
    EXPECT_EQ(std::string(row.m_orderRtn.m_orderInsert.m_instrumentKey.m_instrumentID), std::string(31, 's'));
    EXPECT_EQ(row.m_orderRtn.m_orderInsert.m_instrumentKey.m_exchangeID, Exchange::NA);
    cols["matchqty"] = "4294967296";
    EXPECT_FALSE(readOrderRow(reader(cols), true, row, amount, text, error));
}

TEST(KCBPRows, TradeAndPositionRowMapping)
{
    TradeQryRsp t;
    std::string text, error;
    ASSERT_TRUE(readTradeRow(reader({{"poststr", "P1"}, {"bizdate", "20240101"}, {"cleardate", "20240102"},
                                     {"trddate", "20240103"}, {"bsflag", "S"}, {"ordersno", "9"}, {"market", "0"},
                                     {"stkcode", "000001"}, {"matchtime", "93001"}, {"matchcode", "M7"},
                                     {"matchprice", "10.1"}, {"matchqty", "300"}, {"orderqty", "1000"},
                                     {"orderprice", "10.2"}}),
                             false, t, text, error));
    EXPECT_EQ(t.m_tradeRtn.m_tradeDay, 20240102);
    EXPECT_EQ(t.m_tradeRtn.m_orderInsert.m_direction, Direction::Sell);
    EXPECT_STREQ(t.m_tradeRtn.m_tradeID, "M7");
    EXPECT_EQ(t.m_tradeRtn.m_tradeVolume, 300);
    EXPECT_EQ(t.m_tradeRtn.m_orderInsert.m_tradingDay, 0);
    EXPECT_EQ(t.m_tradeRtn.m_orderInsert.m_instrumentKey.m_exchangeID, Exchange::SZSE);
    EXPECT_EQ(text.substr(0, 11), "poststrP1||");
    PositionQryRsp p;
    ASSERT_TRUE(readPositionRow(reader({{"fundid", "000000012345"}, {"market", "1"}, {"stkcode", "600000"},
                                        {"stkavl", "800"}, {"stkqty", "1000"}, {"buycost", "10500"},
                                        {"costprice", "10.5"}, {"income", "-3"}, {"stkfrz", "5"},
                                        {"stkuncomebuy", "100"}, {"moneytype", "2"}, {"stktype", "9"}}),
                                p, text, error));
    const PositionStatics& s = p.m_positionStatics;
    EXPECT_EQ(s.m_canCloseVol, 800);
    EXPECT_EQ(s.m_oldPosition, 800);
    EXPECT_EQ(s.m_position, 1000);
    EXPECT_EQ(s.m_frozenVol, 5);
    EXPECT_EQ(s.m_onRoadVol, 100);
    EXPECT_EQ(s.m_currency, Currency::CNY);
    EXPECT_EQ(static_cast<int>(s.m_instrumentType), 1);
    EXPECT_STREQ(s.m_accountID, "000000012345");
}

TEST(KCBPRows, StatusRow)
{
    RspInfo info;
    std::string lines;
    readStatusRow(reader({{"CODE", "0"}}), true, info, lines);
    EXPECT_EQ(info.m_errorID, 0);
    readStatusRow(reader({{"CODE", "-120"}, {"LEVEL", "1"}, {"MSG", "no money"}}), true, info, lines);
    EXPECT_EQ(info.m_errorID, -120);
    EXPECT_STREQ(info.m_errorMsg, "no money");
    readStatusRow(reader({{"CODE", "E1"}, {"MSG", "bad"}}), true, info, lines);
    EXPECT_EQ(info.m_errorID, -1);
    readStatusRow(reader({}), true, info, lines);
    EXPECT_EQ(info.m_errorID, -1);
    readStatusRow(reader({{"CODE", "0"}}), false, info, lines);
    EXPECT_EQ(info.m_errorID, -1);
}
