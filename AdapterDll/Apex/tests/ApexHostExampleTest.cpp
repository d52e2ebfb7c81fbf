// The example configuration in the host program against the loopback Apex system.
#include <QV/Testing/ApexServer.h>
#include <QV/Testing/HostProcess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM

TEST(ApexHostExample, LogsInAndTradesFromTheHostsConsole)
{
    QV::Testing::ApexServerSettings settings;
    settings.autoFill = true;
    QV::Testing::ApexServer server(settings);
    ASSERT_TRUE(server.start());
    char pattern[] = "/tmp/qv_apex_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_APEX_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    const std::string addrs = "tcp://127.0.0.1:22000";
    const auto at = xml.find(addrs);
    ASSERT_NE(std::string::npos, at);
    xml.replace(at, addrs.size(), server.tradeAddrs());
    std::ofstream(folder + "/qvhost.xml") << xml;

    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_APEX_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("apex started")) << host.output();
        ASSERT_TRUE(host.waitFor("logged in")) << host.output();
        EXPECT_TRUE(host.send("buy apex SSE.600000 1000 10.5"));
        EXPECT_TRUE(host.waitFor("of order 1001")) << host.output();
        EXPECT_TRUE(host.send("positions apex"));
        EXPECT_TRUE(host.waitFor("SZSE.000001")) << host.output();
        EXPECT_TRUE(host.send("funds apex"));
        EXPECT_TRUE(host.waitFor("1000000")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("246810"));
    }
    ASSERT_FALSE(server.requests(620001).empty());
    EXPECT_EQ("600000", server.requests(620001).at(0).field(719));
    std::ifstream log(folder + "/qvhost.log");
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_EQ(std::string::npos, logText.str().find("246810"));
    EXPECT_EQ(std::string::npos, logText.str().find("apexpass"));
    std::system(("rm -rf " + folder).c_str());
}

#endif
