#include <QV/sdk/lts/SecurityFtdcMdApi.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A program written against the kit overrides only what it needs; the rest must be
// callable through the base with the kit's empty bodies.
struct DepthOnly : CSecurityFtdcMdSpi {
    int depthCalls = 0;
    double lastBid2 = 0;
    void OnRtnDepthMarketData(CSecurityFtdcDepthMarketDataField* p) override
    {
        ++depthCalls;
        lastBid2 = p->BidPrice2;
    }
};

} // namespace

TEST(LtsSdk, DefaultCallbacksAndDepthLayout)
{
    DepthOnly spi;
    CSecurityFtdcMdSpi& base = spi;
    base.OnFrontConnected();
    base.OnFrontDisconnected(4097);
    base.OnRspUserLogin(nullptr, nullptr, 1, true);

    // The kit's readers find the second bid price at byte 277.
    unsigned char raw[sizeof(CSecurityFtdcDepthMarketDataField)] = {};
    const double bid2 = 10.25;
    std::memcpy(raw + 277, &bid2, sizeof bid2);
    CSecurityFtdcDepthMarketDataField depth;
    std::memcpy(&depth, raw, sizeof depth);
    base.OnRtnDepthMarketData(&depth);
    EXPECT_EQ(spi.depthCalls, 1);
    EXPECT_EQ(spi.lastBid2, 10.25);
}
