// The example configuration in the host program against the loopback FIX gateway.
#include "CICCTestSupport.h"

#include <QV/Testing/HostProcess.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#ifdef QV_HOST_PROGRAM

TEST(CICCHostExample, LogsOnAndTradesFromTheHostsConsole)
{
    auto settings = cicc_test::gatewaySettings();
    settings.autoFill = true;
    QV::Testing::FixGateway gateway(settings);
    ASSERT_TRUE(gateway.start());
    cicc_test::TempDir dir;
    std::ifstream example(QV_CICC_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    const std::string address = "tcp://127.0.0.1:26000";
    const auto at = xml.find(address);
    ASSERT_NE(std::string::npos, at);
    xml.replace(at, address.size(), "tcp://127.0.0.1:" + std::to_string(gateway.port()));
    std::ofstream(dir.path() + "/qvhost.xml") << xml;
    // The run folder holds the dictionary, as scripts/run-host.sh copies it there.
    std::ifstream dictionary(QV_CICC_DICTIONARY);
    std::ofstream(dir.path() + "/FIX42.xml") << dictionary.rdbuf();

    QV::Testing::HostProcess host;
    ASSERT_TRUE(host.start(QV_HOST_PROGRAM, dir.path(), QV_CICC_PLUGIN_DIR));
    ASSERT_TRUE(host.waitFor("cicc started")) << host.output();
    ASSERT_TRUE(host.waitFor("logged in")) << host.output();
    EXPECT_TRUE(host.send("buy cicc SSE.600000 400 10.5"));
    EXPECT_TRUE(host.waitFor("of order 800001")) << host.output();
    EXPECT_TRUE(host.send("positions cicc"));
    EXPECT_TRUE(host.waitFor("SSE.600000")) << host.output();
    EXPECT_TRUE(host.send("funds cicc"));
    EXPECT_TRUE(host.waitFor("125000")) << host.output();
    EXPECT_TRUE(host.send("quit"));
    host.waitFor("never printed", std::chrono::seconds(2));
    ASSERT_FALSE(gateway.received("D").empty());
    EXPECT_EQ("XSSC", gateway.received("D")[0].field(207));
}

#endif
