// The adapter's settings: the five items of "/tradeAddrs", the keep-alive interval and the
// first number of its own messages.
#include "VozudTestSupport.h"

#include <gtest/gtest.h>

using namespace vozud_test;

namespace {
AdapterParams withAddrs(const std::string& addrs, int syncTimeout = 0)
{
    AdapterParams p;
    p.m_tradeAddrs = addrs;
    p.m_syncTimeout = syncTimeout;
    return p;
}
} // namespace

TEST(AdapterVozudSettings, TradeAddrsNeedTwoServersSiteStationAndAFifthItem)
{
    struct Case {
        const char* addrs;
        bool usable;
        const char *site, *station, *servers;
    } cases[] = {
        {"tcp://a:1;tcp://b:2;site=S;station=T;x", true, "S", "T", "tcp://a:1;tcp://b:2;"},
        {"  tcp://a:1 ; tcp://b:2;;site = S ;station=  T T ; x ;", true, "S", "T T", "tcp://a:1;tcp://b:2;"},
        {"tcp://a:1;tcp://b:2;site=S;station=T", false, "", "", ""},
        {"tcp://a:1;tcp://b:2;site=S;station=T;x;y", false, "", "", ""},
        {"a:1;tcp://b:2;site=S;station=T;x", false, "", "", ""},
        {"tcp://a:1;b;site=S;station=T;x", false, "", "", ""},
        {"tcp://a:1;tcp://b:2;site;station=T;x", false, "", "", ""},
        {"tcp://a:1;tcp://b:2;site=S;station=T=U;x", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        AdapterVozud_Trade a(withAddrs(c.addrs));
        EXPECT_EQ(c.usable, a.configured()) << c.addrs;
        if (!c.usable) {
            EXPECT_EQ(-1, a.start()) << c.addrs;
            continue;
        }
        EXPECT_EQ(c.site, a.site());
        EXPECT_EQ(c.station, a.station());
        EXPECT_EQ(c.servers, a.serverAddrs());
    }
}

TEST(AdapterVozudSettings, KeepAliveIntervalAndOwnMessageNumbers)
{
    const std::string addrs = "tcp://127.0.0.1:1;tcp://127.0.0.1:1;site=S;station=T;x";
    EXPECT_EQ(16, AdapterVozud_Trade(withAddrs(addrs, 0)).heartbeatInterval());
    EXPECT_EQ(16, AdapterVozud_Trade(withAddrs(addrs, -3)).heartbeatInterval());
    EXPECT_EQ(5, AdapterVozud_Trade(withAddrs(addrs, 5)).heartbeatInterval());

    VozudTiming at;
    at.beijingNow = [] { return 20180703101530123LL; };
    EXPECT_EQ(1015300001, AdapterVozud_Trade(withAddrs(addrs), at).nextMsgNum());
    at.beijingNow = [] { return 20180703000005000LL; };
    EXPECT_EQ(50001, AdapterVozud_Trade(withAddrs(addrs), at).nextMsgNum());
    at.beijingNow = [] { return 20181231235959999LL; }; // beyond an int: the numbers are 64-bit
    EXPECT_EQ(2359590001LL, AdapterVozud_Trade(withAddrs(addrs), at).nextMsgNum());
    // At midnight the count would begin at 1, the keep-alive's number: it is skipped.
    at.beijingNow = [] { return 20180703000000000LL; };
    AdapterVozud_Trade midnight(withAddrs(addrs), at);
    EXPECT_EQ(2, midnight.nextMsgNum());
    EXPECT_EQ(3, midnight.nextMsgNum());
}
