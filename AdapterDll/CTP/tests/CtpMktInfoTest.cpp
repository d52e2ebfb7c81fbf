// The instrument list from the loopback trader front through the factory-made adapter.
#include "CtpFixture.h"

#include <cstring>
#include <future>

namespace CtpTest {
namespace {

class CtpMktInfoTest : public CtpAdapterTest {};

TEST_F(CtpMktInfoTest, StartReturnsOnceEveryInstrumentHasCome)
{
    front.generateInstruments(1000);
    CThostFtdcInstrumentField twice{};
    std::strcpy(twice.InstrumentID, "p000000");
    std::strcpy(twice.ExchangeID, "SHFE");
    std::strcpy(twice.ProductID, "later");
    twice.ProductClass = '1';
    front.addInstrument(twice);
    CThostFtdcInstrumentField put{};
    std::strcpy(put.InstrumentID, "m1805-P-3000");
    std::strcpy(put.ExchangeID, "DCE");
    put.ProductClass = '2';
    put.OptionsType = '2';
    front.addInstrument(put);
    makeInfo();
    ASSERT_EQ(0, info->start());
    EXPECT_TRUE(info->isOnline());
    auto& map = info->getInstrument();
    // Spot rows (one in ten) and "INE" rows (one in ten) are left out.
    EXPECT_EQ(801u, map.size());
    for (const auto& e : map) {
        EXPECT_NE(Exchange::NA, e.first.m_exchangeID);
        EXPECT_STREQ(e.first.m_instrumentID, e.second.m_insName);
    }
    EXPECT_STREQ("later", map.at(key(Exchange::SHFE, "p000000")).m_productID);
    EXPECT_EQ(static_cast<int32_t>(InstrumentType::FutureOptionsPut), map.at(key(Exchange::DCE, "m1805-P-3000")).m_insType);
    EXPECT_EQ(0, info->start()); // loaded already
    EXPECT_EQ(0, info->getCurTradingDay());
}

TEST_F(CtpMktInfoTest, RefusedLoginFailsAtOnceAndAStartAfterItTriesAgain)
{
    front.generateInstruments(10);
    front.refuseLogin(3);
    makeInfo();
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, info->start());
    EXPECT_LT(std::chrono::steady_clock::now() - began, 20s);
    EXPECT_EQ(0, ctpTraderStandInCounts().liveObjects);
    front.refuseLogin(0);
    EXPECT_EQ(0, info->start());
    EXPECT_EQ(8u, info->getInstrument().size());
}

TEST_F(CtpMktInfoTest, SilentFrontRunsIntoTheWaitLimit)
{
    setMktInfoTimeout(300);
    front.setSilent(true);
    makeInfo();
    EXPECT_EQ(-1, info->start());
    EXPECT_TRUE(info->getInstrument().empty());
    EXPECT_EQ(0, ctpTraderStandInCounts().liveObjects);
}

TEST_F(CtpMktInfoTest, StopWhileStartWaitsEndsTheWait)
{
    front.setSilent(true);
    makeInfo();
    auto started = std::async(std::launch::async, [&] { return info->start(); });
    ASSERT_TRUE(front.waitRequests(CtpFront::Trade, CtpWire::ReqUserLogin, 1));
    EXPECT_EQ(0, info->stop());
    ASSERT_EQ(std::future_status::ready, started.wait_for(20s));
    EXPECT_EQ(-1, started.get());
    EXPECT_FALSE(info->isOnline());
}

TEST_F(CtpMktInfoTest, RowsOfAReconnectionDoNotRewriteTheLoadedList)
{
    front.generateInstruments(20);
    makeInfo();
    ASSERT_EQ(0, info->start());
    const std::size_t loaded = info->getInstrument().size();
    front.generateInstruments(20);
    front.dropLinks(0x1001);
    ASSERT_TRUE(front.waitRequests(CtpFront::Trade, CtpWire::ReqQryInstrument, 2));
    EXPECT_EQ(loaded, info->getInstrument().size());
}

} // namespace
} // namespace CtpTest
