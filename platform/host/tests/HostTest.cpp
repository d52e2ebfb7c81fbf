#include "Host.h"
#include "HostConsole.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;

// The host started on its example configuration in a fresh folder.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qv_host_XXXXXX";
        folder = ::mkdtemp(pattern);
        ASSERT_EQ(0, std::system(("cp -r " + std::string(QV_HOST_EXAMPLE_DIR) + "/. " + folder).c_str()));
        ASSERT_EQ(0, ::chdir(folder.c_str()));
    }
    void TearDown() override
    {
        ::chdir("/");
        std::system(("rm -rf " + folder).c_str());
    }

    QV::Host::Host::Options options()
    {
        QV::Host::Host::Options o;
        o.configPath = "qvhost.xml";
        o.pluginDir = QV_VE_PLUGIN_DIR;
        o.initDatabases = true;
        return o;
    }

    std::string folder;
};

} // namespace

TEST_F(HostTest, TradesAgainstBothSimulatedExchangesThroughTheConsole)
{
    std::ostringstream out;
    QV::Host::Host host(options(), out);
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.waitFor("[ve] login", 10s));
    ASSERT_TRUE(host.waitFor("veasyc login: request 0 error 0", 10s));

    std::istringstream in("help\n"
                          "buy ve SSE.600000 1000 10.5\n"
                          "buy veasyc SSE.600000 1000 10.5\n"
                          "buy ve SSE.601318 100 market\n"
                          "sell ve SSE.600000 5000 11\n"
                          "frobnicate\n"
                          "buy nobody SSE.600000 1 1\n"
                          "quit\n");
    QV::Host::HostConsole console(host);
    console.setStreams(in, out);
    console.run();
    EXPECT_TRUE(host.waitFor("[ve] trade Demo_T_ve0000000002 order Demo_O_ve0000000002 SSE.600000 Buy 1000 @ 10.5", 10s));
    EXPECT_TRUE(host.waitFor("ref Demo_O_veasyc0000000001 local 2: request 0 error 0", 10s));
    EXPECT_TRUE(host.waitFor("[ve] order Demo_O_ve0000000003 SSE.601318 Buy 100 @ 45.6 NoTradeQueueing", 10s));
    EXPECT_TRUE(host.waitFor("order refused: SSE.600000 Sell 5000 @ 11 Limit", 10s));
    EXPECT_TRUE(host.waitFor("unknown command: frobnicate", 1s));
    EXPECT_TRUE(host.waitFor("no adapter nobody", 1s));
    EXPECT_NE(std::string::npos, out.str().find("buy\t<adapter> <EXCHANGE.code> <volume> [price|market]"));

    host.command("cancel", {"ve", "Demo_O_ve0000000003"});
    EXPECT_TRUE(host.waitFor("[ve] order Demo_O_ve0000000003 SSE.601318 Buy 100 @ 45.6 Canceled", 10s));
    host.command("funds", {"ve"});
    EXPECT_TRUE(host.waitFor("[ve] funds day", 10s));
    EXPECT_TRUE(host.waitFor("available 989500 frozen 0", 10s));
    host.command("positions", {"veasyc"});
    EXPECT_TRUE(host.waitFor("[veasyc] position SSE.600000 Long 1000", 10s));
    host.command("orders", {"ve"});
    EXPECT_TRUE(host.waitFor("[ve] orders done", 10s));
    EXPECT_EQ(std::string::npos, out.str().find("password"));
}
