// Quote conversations with the loopback market-data front through the factory-made adapter.
#include "CtpFixture.h"

#include <cfloat>
#include <cstring>

namespace CtpTest {
namespace {

class CtpQuoteTest : public CtpAdapterTest {
protected:
    static CThostFtdcDepthMarketDataField depth(const std::string& code, const std::string& exchange, double last)
    {
        CThostFtdcDepthMarketDataField d{};
        std::strcpy(d.TradingDay, "20240105");
        std::strncpy(d.InstrumentID, code.c_str(), sizeof d.InstrumentID - 1);
        std::strncpy(d.ExchangeID, exchange.c_str(), sizeof d.ExchangeID - 1);
        d.LastPrice = last;
        d.ClosePrice = DBL_MAX;
        std::strcpy(d.UpdateTime, "09:30:05");
        d.UpdateMillisec = 250;
        return d;
    }
    static Instrument instrument(Exchange exchange, const std::string& code, InstrumentType type,
                                 const std::string& product)
    {
        Instrument i{};
        i.m_instrumentKey = key(exchange, code);
        i.m_insType = static_cast<int32_t>(type);
        setText(i.m_productID, product);
        return i;
    }
    void startOnline()
    {
        ASSERT_EQ(0, quote->start());
        ASSERT_TRUE(recorder.take("connected " + front.mdAddress())) << recorder.dump();
        ASSERT_TRUE(front.waitRequests(CtpFront::Md, CtpWire::ReqUserLogin, 1));
        waitOnline();
    }
    void waitOnline()
    {
        for (int i = 0; i < 2000 && !quote->isOnline(); ++i) std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(quote->isOnline());
    }
};

TEST_F(CtpQuoteTest, SubscriptionsBeforeLoginAreSentAtLoginAndTicksFollow)
{
    makeQuote();
    EXPECT_EQ(-1, quote->subscribeMD(key(Exchange::SHFE, "cu1805")));   // not logged in: kept
    EXPECT_EQ(-1, quote->subscribeMD(key(Exchange::SSE, "600000")));    // exchange not listed: dropped
    EXPECT_EQ(-1, quote->subscribeMD(key(Exchange::DCE, "m1805")));
    EXPECT_EQ(-1, quote->unsubscribeMD(key(Exchange::DCE, "m1805")));   // removed while offline
    startOnline();
    ASSERT_TRUE(front.waitRequests(CtpFront::Md, CtpWire::SubMarketData, 1));
    EXPECT_EQ((std::set<std::string>{"cu1805"}), front.subscribed());

    EXPECT_EQ(0, quote->subscribeMD(key(Exchange::CFFEX, "IF1806")));
    ASSERT_TRUE(front.waitRequests(CtpFront::Md, CtpWire::SubMarketData, 2));
    front.pushDepth(depth("cu1805", "SHFE", 50010));
    ASSERT_TRUE(recorder.take("tick 4.cu1805 50010.000000 93005250")) << recorder.dump();
    front.pushDepth(depth("IF1806", "CFFEX", DBL_MAX));
    ASSERT_TRUE(recorder.take("tick 2.IF1806 0.000000")) << recorder.dump();
}

TEST_F(CtpQuoteTest, SubscriptionsAreSentAgainAfterTheFrontComesBack)
{
    makeQuote();
    startOnline();
    EXPECT_EQ(0, quote->subscribeMD(key(Exchange::SHFE, "cu1805")));
    EXPECT_EQ(0, quote->subscribeMD(key(Exchange::SHFE, "al1805")));
    ASSERT_TRUE(front.waitRequests(CtpFront::Md, CtpWire::SubMarketData, 2));
    front.dropLinks(0x2001);
    ASSERT_TRUE(recorder.take("disconnected 8193")) << recorder.dump();
    EXPECT_EQ(-1, quote->unsubscribeMD(key(Exchange::SHFE, "al1805"))); // offline: forgotten all the same
    ASSERT_TRUE(recorder.take("connected")) << recorder.dump();
    ASSERT_TRUE(front.waitRequests(CtpFront::Md, CtpWire::SubMarketData, 3));
    waitOnline();
    EXPECT_EQ((std::set<std::string>{"cu1805"}), front.subscribed());
    front.pushDepth(depth("cu1805", "SHFE", 1));
    ASSERT_TRUE(recorder.take("tick 4.cu1805")) << recorder.dump();
}

TEST_F(CtpQuoteTest, InstrumentListGivesExchangesOfOtherNamesAndTheStartSubscriptions)
{
    makeQuote({{"reserved", "sc, cu"}});
    std::map<InstrumentKey, Instrument> list;
    for (const auto& i : {instrument(Exchange::SHFE, "sc1805", InstrumentType::Futures, "sc"),
                          instrument(Exchange::SHFE, "cu1805", InstrumentType::Futures, "cu"),
                          instrument(Exchange::SHFE, "cu1805C50000", InstrumentType::FutureOptionsCall, "cu_o"),
                          instrument(Exchange::SHFE, "10000001", InstrumentType::StockOptionsCall, "cu")})
        list[i.m_instrumentKey] = i;
    quote->setInstruments(list);
    startOnline();
    ASSERT_TRUE(front.waitRequests(CtpFront::Md, CtpWire::SubMarketData, 1));
    ASSERT_TRUE(front.waitRequests(CtpFront::Md, CtpWire::SubForQuote, 1));
    EXPECT_EQ((std::set<std::string>{"cu1805", "cu1805C50000", "sc1805"}), front.subscribed());

    // "INE" is not one of the four names: the list tells the exchange.
    front.pushDepth(depth("sc1805", "INE", 400));
    ASSERT_TRUE(recorder.take("tick 4.sc1805 400")) << recorder.dump();
    front.pushDepth(depth("zz1805", "INE", 1), true);
    CThostFtdcForQuoteRspField rfq{};
    std::strcpy(rfq.InstrumentID, "sc1805");
    std::strcpy(rfq.ExchangeID, "INE");
    std::strcpy(rfq.ForQuoteTime, "10:00:00");
    front.pushForQuote(rfq);
    ASSERT_TRUE(recorder.take("forquote 4.sc1805 length 100")) << recorder.dump();
    for (const auto& l : recorder.lines()) EXPECT_EQ(std::string::npos, l.find("zz1805")) << l;
}

TEST_F(CtpQuoteTest, SecondStartIsRefusedAndStopWhileTicksFlowEndsThem)
{
    makeQuote();
    startOnline();
    EXPECT_EQ(-1, quote->start());
    ASSERT_EQ(0, quote->subscribeMD(key(Exchange::SHFE, "cu1805")));
    ASSERT_TRUE(front.waitRequests(CtpFront::Md, CtpWire::SubMarketData, 1));
    std::vector<CThostFtdcDepthMarketDataField> burst(200, depth("cu1805", "SHFE", 5));
    std::thread pusher([&] { front.pushDepthBurst(burst, 20); });
    ASSERT_TRUE(recorder.take("tick 4.cu1805")) << recorder.dump();
    EXPECT_EQ(0, quote->stop());
    const std::size_t seen = recorder.lines().size();
    pusher.join();
    EXPECT_EQ(seen, recorder.lines().size());
    EXPECT_EQ(0, ctpMdStandInCounts().contractViolations);
}

} // namespace
} // namespace CtpTest
