// The level-2 record conversions and the exchanges' list files, as tables of cases.
#include "AdapterLTSL2_Quote.h"
#include "LtsL2Convert.h"
#include "LtsListFiles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;

namespace {

template <typename T>
T packed(T v)
{
    return v;
}

template <std::size_t N>
void put(char (&to)[N], const char* text)
{
    std::memset(to, 0, N);
    std::memcpy(to, text, std::min(std::strlen(text), N));
}

std::unique_ptr<LtsL2Convert> converter(std::set<Exchange> exchanges = {Exchange::SSE, Exchange::SZSE})
{
    auto c = std::make_unique<LtsL2Convert>("L2TEST", "LTSLEVEL2SOURCE", exchanges);
    c->setLocalClock([](int32_t& date, int32_t& time) {
        date = 20261217;
        time = 93000123;
    });
    return c;
}

template <typename T>
T zeroed()
{
    T t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    return t;
}

_LTS_::CSecurityFtdcL2MarketDataField snapshot(const char* exchange, const char* code)
{
    auto d = zeroed<_LTS_::CSecurityFtdcL2MarketDataField>();
    put(d.TradingDay, "20261217");
    put(d.TimeStamp, "09:30:05");
    put(d.ExchangeID, exchange);
    put(d.InstrumentID, code);
    return d;
}

std::vector<InstrumentKey> readText(const std::string& text)
{
    std::vector<InstrumentKey> keys;
    std::istringstream in(text);
    const std::size_t n = LtsListFiles::readText(in, [&](const InstrumentKey& k) { keys.push_back(k); });
    EXPECT_EQ(keys.size(), n);
    return keys;
}

std::vector<InstrumentKey> readXml(const std::string& text, std::string& error)
{
    std::vector<InstrumentKey> keys;
    LtsListFiles::readXml(text.data(), text.size(), [&](const InstrumentKey& k) { keys.push_back(k); }, error);
    return keys;
}

} // namespace

TEST(LtsL2Convert, KeepsOnlyTheTwoExchangeTextsItServes)
{
    struct Case {
        const char* text;
        std::set<Exchange> served;
        bool kept;
        Exchange exchange;
    } cases[] = {
        {"SSE", {Exchange::SSE, Exchange::SZSE}, true, Exchange::SSE},
        {"SZE", {Exchange::SSE, Exchange::SZSE}, true, Exchange::SZSE},
        {"SZE", {Exchange::SSE}, false, Exchange::SZSE},
        {"SZ", {Exchange::SSE, Exchange::SZSE}, false, Exchange::NA},
        {"sse", {Exchange::SSE, Exchange::SZSE}, false, Exchange::NA},
        {"SSEX", {Exchange::SSE, Exchange::SZSE}, false, Exchange::NA},
        {"SZ", {Exchange::NA, Exchange::SZSE}, false, Exchange::NA}, // served 0: logged, still dropped
        {"SSESSESSE", {Exchange::SSE}, false, Exchange::NA},         // no NUL within the field
    };
    for (const auto& c : cases) {
        auto convert = converter(c.served);
        auto tick = zeroed<L2Tick>();
        EXPECT_EQ(c.kept, convert->OriginInfoToL2Tick(snapshot(c.text, "600000"), tick)) << c.text;
        EXPECT_EQ(c.exchange, packed(tick.m_instrumentKey.m_exchangeID)) << c.text;
        auto trade = zeroed<_LTS_::CSecurityFtdcL2TradeField>();
        put(trade.ExchangeID, c.text);
        auto out = zeroed<L2Trade>();
        EXPECT_EQ(c.kept, convert->OriginInfoToL2Trade(trade, out)) << c.text;
    }
}

TEST(LtsL2Convert, SnapshotFieldsInvalidMarkersAndLargeVolumes)
{
    auto d = snapshot("SZE", "000001");
    d.PreClosePrice = 10.1;
    d.OpenPrice = 10.2;
    d.HighPrice = 10.9;
    d.LowPrice = 9.9;
    d.LastPrice = 10.5;
    d.ClosePrice = DBL_MAX;
    d.IOPV = 1.234;
    d.YieldToMaturity = 3.9;
    d.TradeCount = 12345;
    d.TotalTradeVolume = 6e9; // beyond 32 bits
    d.TotalTradeValue = 6.3e10;
    d.TradingPhase = 'T';
    d.BidPriceLevel = 37;
    d.OfferPriceLevel = 41;
    d.TotalBidVolume = 1e6;
    d.WeightedAvgBidPrice = 10.3;
    d.AltWeightedAvgBidPrice = DBL_MAX;
    d.TotalOfferVolume = 2e6;
    d.WeightedAvgOfferPrice = 10.7;
    d.AltWeightedAvgOfferPrice = 10.8;
    for (int i = 0; i < 10; ++i) {
        d.BidPrice[i] = 10.4 - 0.01 * i;
        d.BidVolume[i] = 100.0 * (i + 1);
        d.BidCount[i] = i + 1;
        d.OfferPrice[i] = 10.5 + 0.01 * i;
        d.OfferVolume[i] = 200.0 * (i + 1);
        d.OfferCount[i] = 2 * (i + 1);
    }
    d.BidPrice[0] = DBL_MAX;
    d.OfferVolume[9] = 1e30; // beyond 64 bits: saturates
    auto convert = converter();
    auto t = zeroed<L2Tick>();
    ASSERT_TRUE(convert->OriginInfoToL2Tick(d, t));
    EXPECT_EQ(0, std::memcmp(t.m_source, "LTSLEVEL", 8));
    EXPECT_STREQ("000001", t.m_instrumentKey.m_instrumentID);
    EXPECT_EQ(20261217, packed(t.m_tradingDay));
    EXPECT_EQ(93005000, packed(t.m_updateTime));
    EXPECT_EQ(20261217, packed(t.m_adapterDate));
    EXPECT_EQ(93000123, packed(t.m_adapterTime));
    EXPECT_DOUBLE_EQ(10.1, packed(t.m_preClosePrice));
    EXPECT_DOUBLE_EQ(10.5, packed(t.m_lastPrice));
    EXPECT_DOUBLE_EQ(0.0, packed(t.m_closePrice));
    EXPECT_DOUBLE_EQ(1.234, packed(t.m_etfIOPV));
    EXPECT_EQ(3, packed(t.m_yieldToMaturity));
    EXPECT_EQ(12345, packed(t.m_tradeCount));
    EXPECT_EQ(6000000000LL, packed(t.m_tradeVolume));
    EXPECT_EQ(37, packed(t.m_bidTotalLevel));
    EXPECT_EQ(41, packed(t.m_askTotalLevel));
    EXPECT_DOUBLE_EQ(0.0, packed(t.m_bidAvgPriceW2));
    EXPECT_DOUBLE_EQ(10.8, packed(t.m_askAvgPriceW2));
    EXPECT_EQ('T', packed(t.m_tradingPhase));
    EXPECT_EQ(10, packed(t.m_bidLevelCount));
    EXPECT_EQ(10, packed(t.m_askLevelCount));
    EXPECT_DOUBLE_EQ(0.0, packed(t.m_bidLevels[0].m_price));
    EXPECT_DOUBLE_EQ(10.39, packed(t.m_bidLevels[1].m_price));
    EXPECT_EQ(1000, packed(t.m_bidLevels[9].m_volume));
    EXPECT_EQ(20, packed(t.m_askLevels[9].m_count));
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), packed(t.m_askLevels[9].m_volume));
    EXPECT_EQ(0, packed(t.m_level1BidCount));
    EXPECT_EQ(1u, convert->saturated());
}

TEST(LtsL2Convert, IndexOrderAndTradeFields)
{
    auto convert = converter();
    auto i = zeroed<_LTS_::CSecurityFtdcL2IndexField>();
    put(i.TradingDay, "20261217");
    put(i.TimeStamp, "10:00:00");
    put(i.ExchangeID, "SSE");
    put(i.InstrumentID, "000001");
    i.PreCloseIndex = 3000;
    i.OpenIndex = 3001;
    i.HighIndex = 3010;
    i.LowIndex = 2990;
    i.LastIndex = 3005;
    i.CloseIndex = 3333; // not used
    i.TotalVolume = 7.5e9;
    i.TurnOver = 1e11;
    auto index = zeroed<L2Index>();
    ASSERT_TRUE(convert->OriginInfoToL2Index(i, index));
    EXPECT_EQ(100000000, packed(index.m_updateTime));
    EXPECT_DOUBLE_EQ(3005, packed(index.m_lastPrice));
    EXPECT_DOUBLE_EQ(0.0, packed(index.m_closePrice));
    EXPECT_EQ(7500000000LL, packed(index.m_volume));
    EXPECT_DOUBLE_EQ(1e11, packed(index.m_turnover));

    auto o = zeroed<_LTS_::CSecurityFtdcL2OrderField>();
    put(o.OrderTime, "09:25:00");
    put(o.ExchangeID, "SZE");
    put(o.InstrumentID, "000002");
    o.OrderGroupID = 2011;
    o.OrderIndex = 77;
    o.Price = 12.5;
    o.Volume = 5e9; // beyond 32 bits
    std::memcpy(o.OrderKind, "2X", 2);      // no NUL in the kit's field
    std::memcpy(o.FunctionCode, "BY", 2);
    auto order = zeroed<L2Order>();
    ASSERT_TRUE(convert->OriginInfoToL2Order(o, order));
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), packed(order.m_volume));
    EXPECT_EQ(1u, convert->saturated());
    EXPECT_STREQ("2", order.m_orderKind);
    EXPECT_STREQ("B", order.m_functionCode);
    EXPECT_EQ(2011, packed(order.m_orderGroupID));
    EXPECT_EQ(77, packed(order.m_orderIndex));
    EXPECT_EQ(0, packed(order.m_tradingDay));
    o.Volume = DBL_MAX; // the invalid marker is no volume
    ASSERT_TRUE(convert->OriginInfoToL2Order(o, order));
    EXPECT_EQ(0, packed(order.m_volume));
    EXPECT_EQ(1u, convert->saturated());
}

TEST(LtsL2Convert, TradeFlagsMoneyAndTimes)
{
    struct Case {
        int32_t buy, sell;
        const char* time;
        const char* flag;
        int32_t updateTime;
    } cases[] = {
        {120, 118, "09:30:00", "B", 93000000},
        {118, 120, "14:59:59", "S", 145959000},
        {5, 5, "11:30:00", "U", 113000000},
        {1, 0, "09:61:00", "B", 96100000}, // logged, delivered as it reads
        {0, 1, "1234567", "S", 123456000},  // no colons: six digits at most
        {0, 0, "", "U", 0},
    };
    auto convert = converter();
    for (const auto& c : cases) {
        auto d = zeroed<_LTS_::CSecurityFtdcL2TradeField>();
        put(d.TradeTime, c.time);
        put(d.ExchangeID, "SSE");
        put(d.InstrumentID, "600000");
        d.BuyIndex = c.buy;
        d.SellIndex = c.sell;
        d.TradeIndex = 9;
        d.Price = 10.25;
        d.Volume = 5e9;
        auto t = zeroed<L2Trade>();
        ASSERT_TRUE(convert->OriginInfoToL2Trade(d, t)) << c.time;
        EXPECT_STREQ(c.flag, t.m_tradeBSFlag) << c.time;
        EXPECT_EQ(c.updateTime, packed(t.m_updateTime)) << c.time;
        EXPECT_EQ(5000000000LL, packed(t.m_tradeVolume));
        EXPECT_DOUBLE_EQ(5e9 * 10.25, packed(t.m_tradeMoney));
        EXPECT_EQ(0, packed(t.m_tradingDay));
    }
}

TEST(LtsL2Window, EdgesOfTheTradingWindow)
{
    struct Case {
        int32_t time;
        bool in;
    } cases[] = {{91457999, false}, {91458000, true}, {150500000, true}, {150500001, false}, {0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.in, AdapterLTSL2_Quote::inWindow(c.time)) << c.time;
    }
}

TEST(LtsListFiles, ShanghaiTextListsTakeTheFirstSixCharactersOfLongerLines)
{
    const std::string longLine = "600009" + std::string(5000, 'x') + "\n";
    const auto keys = readText("600000\n600001 abc\n6000021\n\n60003\r\n" + longLine + "60001\n600004X");
    const std::vector<std::string> want = {"600001", "600002", "600009", "600004"};
    ASSERT_EQ(want.size(), keys.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_STREQ(want[i].c_str(), keys[i].m_instrumentID);
        EXPECT_EQ(Exchange::SSE, packed(keys[i].m_exchangeID));
    }
    EXPECT_TRUE(readText("").empty());
}

TEST(LtsListFiles, ShenzhenXmlListsTakeEachSecurityID)
{
    std::string error;
    const auto keys = readXml("<?xml version=\"1.0\"?>\n<Securities>\n"
                              "  <Security>\n    <SecurityID> 000001 </SecurityID>\n  </Security>\n"
                              "  <Security><Symbol>no id</Symbol></Security>\n"
                              "  <Security/>\n"
                              "  <Security><SecurityID>   </SecurityID></Security>\n"
                              "  <Security><SecurityID>" + std::string(40, '3') + "</SecurityID></Security>\n"
                              "  <Security><SecurityID>399001</SecurityID></Security>\n"
                              "</Securities>\n",
                              error);
    EXPECT_EQ("", error);
    ASSERT_EQ(3u, keys.size());
    EXPECT_STREQ("000001", keys[0].m_instrumentID);
    EXPECT_EQ(std::string(31, '3'), keys[1].m_instrumentID);
    EXPECT_STREQ("399001", keys[2].m_instrumentID);
    EXPECT_EQ(Exchange::SZSE, packed(keys[2].m_exchangeID));

    // Under another root; and lists that cannot be read give nothing and say why.
    EXPECT_EQ(1u, readXml("<Root><Securities><S><SecurityID>1</SecurityID></S></Securities></Root>", error).size());
    for (const char* bad : {"<Securities><S><SecurityID>1</SecurityID></S>", "<Other/>", "", "\x01\x02"}) {
        EXPECT_TRUE(readXml(bad, error).empty()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(LtsListFiles, NamesOfTheDaysLists)
{
    EXPECT_EQ("d/cpxx1217.txt", LtsListFiles::shanghaiSecurities("d", "20261217"));
    EXPECT_EQ("d/zsbx261217.txt", LtsListFiles::shanghaiIndexes("d", "20261217"));
    EXPECT_EQ("d/securities_20261217.xml", LtsListFiles::shenzhenSecurities("d", "20261217"));
    EXPECT_EQ("d/indexinfo_20261217.xml", LtsListFiles::shenzhenIndexes("d", "20261217"));
}
