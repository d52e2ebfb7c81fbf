// The kit's items as records, the subscription text and recorded lines read back.
#include "AdapterTDF_Quote.h"
#include "TdfConvert.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace QV::Base::Adapter;

namespace {

// Packed record fields are read by value: a reference to one may be misaligned.
template <typename T>
T byValue(T v)
{
    return v;
}

template <typename T>
T kitItem(const char* windCode)
{
    T d{};
    std::strncpy(d.szWindCode, windCode, sizeof d.szWindCode - 1);
    std::strncpy(d.szCode, std::string(windCode).substr(0, std::string(windCode).find('.')).c_str(), sizeof d.szCode - 1);
    return d;
}

} // namespace

TEST(TdfConvert, MarketSnapshotPricesAndRefusals)
{
    auto d = kitItem<TDF_MARKET_DATA>("600000.SH");
    d.nTradingDay = 20261217;
    d.nTime = 93000120;
    d.nStatus = 'O';
    d.nPreClose = 120000;
    d.nMatch = 123400;
    d.nHigh = 4294967295u;
    d.nIOPV = -1;
    d.iTurnover = 12345;
    d.nAskVol[9] = 4294967295u;
    d.iVolume = 5000000000LL;
    L2Tick r;
    ASSERT_TRUE(TdfConvert::marketDataToL2Tick(r, "TDFSOURCE1", d));
    EXPECT_EQ(MsgType::L2Tick, byValue(r.m_type));
    EXPECT_EQ(721, byValue(r.m_length));
    EXPECT_EQ(0, std::memcmp(r.m_source, "TDFSOURC", 8));
    EXPECT_EQ(Exchange::SSE, byValue(r.m_instrumentKey.m_exchangeID));
    EXPECT_STREQ("600000", r.m_instrumentKey.m_instrumentID);
    EXPECT_EQ(20261217, byValue(r.m_tradingDay));
    EXPECT_EQ(93000120, byValue(r.m_updateTime));
    EXPECT_DOUBLE_EQ(12.34, byValue(r.m_lastPrice));
    EXPECT_DOUBLE_EQ(12.0, byValue(r.m_preClosePrice));
    EXPECT_DOUBLE_EQ(429496.7295, byValue(r.m_highestPrice));
    EXPECT_DOUBLE_EQ(-0.0001, byValue(r.m_etfIOPV));
    EXPECT_DOUBLE_EQ(12345.0, byValue(r.m_tradeMoney));
    EXPECT_EQ(4294967295LL, byValue(r.m_askLevels[9].m_volume));
    EXPECT_EQ(5000000000LL, byValue(r.m_tradeVolume));
    EXPECT_EQ(10, byValue(r.m_bidLevelCount));
    EXPECT_EQ(1, byValue(r.m_bidLevels[3].m_count));
    EXPECT_EQ(1, byValue(r.m_askLevels[9].m_count));

    for (auto zero : {&TDF_MARKET_DATA::nStatus, &TDF_MARKET_DATA::nPreClose}) {
        auto refused = d;
        refused.*zero = 0;
        L2Tick untouched;
        std::memset(&untouched, 0x5a, sizeof untouched);
        EXPECT_FALSE(TdfConvert::marketDataToL2Tick(untouched, "S", refused));
        EXPECT_EQ(0x5a5a5a5a, byValue(untouched.m_length));
    }
}

TEST(TdfConvert, IndexTradeAndOrderFields)
{
    auto i = kitItem<TDF_INDEX_DATA>("000001.SZ");
    i.iTurnover = 12345;
    i.nLastIndex = 30000000;
    i.nPreCloseIndex = 29000000;
    L2Index index;
    TdfConvert::indexDataToL2Index(index, "TDF", i);
    EXPECT_EQ(140, byValue(index.m_length));
    EXPECT_EQ(Exchange::SZSE, byValue(index.m_instrumentKey.m_exchangeID));
    EXPECT_DOUBLE_EQ(1234500.0, byValue(index.m_turnover));
    EXPECT_DOUBLE_EQ(3000.0, byValue(index.m_lastPrice));
    EXPECT_DOUBLE_EQ(2900.0, byValue(index.m_preClosePrice));

    struct TradeCase {
        int32_t flag;
        char function;
        char wantFlag;
        char wantFunction;
    };
    for (const auto& c : {TradeCase{32, '0', 'N', 'F'}, TradeCase{65, 'C', 'S', '4'}, TradeCase{66, 'X', 'B', 'X'},
                          TradeCase{83, '0', 'S', 'F'}, TradeCase{0x141, '0', 'A', 'F'}}) {
        auto t = kitItem<TDF_TRANSACTION>("000001.SZ");
        t.nBSFlag = c.flag;
        t.chFunctionCode = c.function;
        t.nPrice = 105000;
        t.nVolume = -5;
        t.nTurnover = 777;
        t.nAskOrder = 11;
        t.nBidOrder = 22;
        L2Trade r;
        TdfConvert::transactionToL2Trade(r, "TDF", t);
        EXPECT_EQ(c.wantFlag, byValue(r.m_tradeBSFlag[0])) << c.flag;
        EXPECT_EQ(0, byValue(r.m_tradeBSFlag[1]));
        EXPECT_EQ(c.wantFunction, byValue(r.m_functionCode[0])) << c.function;
        EXPECT_DOUBLE_EQ(10.5, byValue(r.m_tradePrice));
        EXPECT_EQ(-5, byValue(r.m_tradeVolume));
        EXPECT_DOUBLE_EQ(777.0, byValue(r.m_tradeMoney));
        EXPECT_EQ(11, byValue(r.m_sellIndex));
        EXPECT_EQ(22, byValue(r.m_buyIndex));
    }

    struct OrderCase {
        char kind, function, wantKind, wantFunction;
    };
    for (const auto& c : {OrderCase{'0', 'B', '2', '1'}, OrderCase{'1', 'S', '1', '2'}, OrderCase{'U', 'G', 'U', 'G'}}) {
        auto o = kitItem<TDF_ORDER>("600000.SH");
        o.chOrderKind = c.kind;
        o.chFunctionCode = c.function;
        o.nVolume = 300;
        L2Order r;
        TdfConvert::orderToL2Order(r, "TDF", o);
        EXPECT_EQ(92, byValue(r.m_length));
        EXPECT_EQ(c.wantKind, byValue(r.m_orderKind[0]));
        EXPECT_EQ(c.wantFunction, byValue(r.m_functionCode[0]));
        EXPECT_EQ(300, byValue(r.m_volume));
    }
}

TEST(TdfConvert, ExchangeFromCodeAndUnterminatedTexts)
{
    struct Case {
        const char* code;
        Exchange want;
    };
    for (const auto& c : {Case{"600000.SH", Exchange::SSE}, Case{"000001.SZ", Exchange::SZSE},
                          Case{"000001.sz", Exchange::NA}, Case{"000001", Exchange::NA}, Case{"00700.HK", Exchange::NA}})
        EXPECT_EQ(c.want, TdfConvert::exchangeFromWindCode(c.code, 32)) << c.code;

    // A code that fills its array without a terminator is read within it.
    auto d = kitItem<TDF_ORDER>("600000.SH");
    std::memset(d.szCode, '7', sizeof d.szCode);
    std::memset(d.szWindCode, 'A', sizeof d.szWindCode);
    L2Order r;
    TdfConvert::orderToL2Order(r, "TDF", d);
    EXPECT_EQ(31u, std::strlen(byValue(r.m_instrumentKey.m_instrumentID)));
    EXPECT_EQ("", TdfConvert::marketOf(d.szWindCode, sizeof d.szWindCode));
}

TEST(TdfConvert, SubscriptionText)
{
    struct Case {
        const char* text;
        const char* markets;
        uint32_t flags;
        bool snapshot;
    };
    for (const auto& c : {Case{"SH;SZ|1;2|0", "SH;SZ", 3, false}, Case{"SH|1", "", 0, true}, Case{"SZ| 4 ; 8 ;|1", "SZ", 12, true},
                          Case{"", "", 0, true}}) {
        std::string markets = "old";
        uint32_t flags = 99;
        bool snapshot = true;
        AdapterTDF_Quote::parseSubscription(c.text, markets, flags, snapshot);
        EXPECT_EQ(c.markets, markets) << c.text;
        EXPECT_EQ(c.flags, flags) << c.text;
        EXPECT_EQ(c.snapshot, snapshot) << c.text;
    }
}

TEST(TdfConvert, ReplayLineTimesPausesAndExchange)
{
    const std::string tail = ",2026-12-17 09:30:00.130000,2026-12-17 09:30:00.130000,TDF,SESH,600000,12.000000,12.100000,"
                             "12.500000,11.900000,12.340000,5000000000,61700.000000,42,,,12.330000,,,,,,,,,,100.7,0,0,0,0,0,0,0,0,0,"
                             "12.350000,,,,,,,,,,200,0,0,0,0,0,0,0,0,0,1000,2000,12.100000,12.600000,";
    TdfConvert::ReplayState state;
    L2Tick r;
    ASSERT_TRUE(TdfConvert::parseTickLine("2026-12-17 09:30:00.120000" + tail, r, state, 1.0));
    EXPECT_EQ(93000120, byValue(r.m_updateTime));
    EXPECT_EQ(Exchange::SSE, byValue(r.m_instrumentKey.m_exchangeID));
    EXPECT_STREQ("600000", r.m_instrumentKey.m_instrumentID);
    EXPECT_EQ(0, std::memcmp(r.m_source, "TDF\0", 4));
    EXPECT_DOUBLE_EQ(12.0, byValue(r.m_preClosePrice));
    EXPECT_DOUBLE_EQ(12.34, byValue(r.m_lastPrice));
    EXPECT_EQ(5000000000LL, byValue(r.m_tradeVolume));
    EXPECT_EQ(42, byValue(r.m_tradeCount));
    EXPECT_DOUBLE_EQ(12.33, byValue(r.m_bidLevels[0].m_price));
    EXPECT_EQ(100, byValue(r.m_bidLevels[0].m_volume));
    EXPECT_DOUBLE_EQ(12.35, byValue(r.m_askLevels[0].m_price));
    EXPECT_EQ(200, byValue(r.m_askLevels[0].m_volume));
    EXPECT_EQ(1000, byValue(r.m_bidTotalVolume));
    EXPECT_DOUBLE_EQ(12.6, byValue(r.m_askAvgPriceW));

    struct PauseCase {
        const char* before;
        const char* after;
        double speed;
        int32_t pause;
    };
    for (const auto& c : {PauseCase{"09:30:00.500", "09:30:01.100", 1.0, 600}, PauseCase{"09:29:59.800", "09:30:00.000", 1.0, 200},
                          PauseCase{"09:30:59.900", "09:31:00.100", 1.0, 200}, PauseCase{"09:30:00.000", "09:30:00.400", 2.0, 200},
                          PauseCase{"09:30:00.000", "09:30:05.000", 1.0, 2000}, PauseCase{"09:30:00.000", "09:30:00.000", 1.0, 1},
                          PauseCase{"09:30:01.000", "09:30:00.000", 1.0, 1}, PauseCase{"09:30:00.000", "09:30:01.000", 0.0, 1}}) {
        TdfConvert::ReplayState s;
        ASSERT_TRUE(TdfConvert::parseTickLine(std::string("2026-12-17 ") + c.before + "000" + tail, r, s, c.speed));
        ASSERT_TRUE(TdfConvert::parseTickLine(std::string("2026-12-17 ") + c.after + "000" + tail, r, s, c.speed));
        EXPECT_EQ(c.pause, s.pauseMs) << c.before << " " << c.after;
    }

    // The head line and short or foreign lines: refused, or zeros for what is missing.
    TdfConvert::ReplayState s;
    EXPECT_FALSE(TdfConvert::parseTickLine("exchange_time,adapter_time,hub_time,source", r, s, 1.0));
    EXPECT_TRUE(TdfConvert::parseTickLine("2026-12-17 09:30:00.120000,x", r, s, 1.0));
    EXPECT_EQ(Exchange::NA, byValue(r.m_instrumentKey.m_exchangeID));
    EXPECT_DOUBLE_EQ(0.0, byValue(r.m_lastPrice));
    EXPECT_TRUE(TdfConvert::parseTickLine("2026-12-17 09:30:00.120000,a,b,TDF,SZSE,000001,1e999,nan,1,1,1e300", r, s, 1.0));
    EXPECT_EQ(Exchange::SZSE, byValue(r.m_instrumentKey.m_exchangeID));
    EXPECT_EQ(0, byValue(r.m_bidLevels[0].m_volume));
}
