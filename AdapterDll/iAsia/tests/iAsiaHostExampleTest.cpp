// The example configuration in the host program against the loopback iAsia broker.
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/IAsiaServer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM

TEST(iAsiaHostExample, LogsInAndTradesFromTheHostsConsole)
{
    QV::Testing::IAsiaServerSettings settings;
    settings.autoFill = true;
    QV::Testing::IAsiaServer server(settings);
    ASSERT_TRUE(server.start());
    char pattern[] = "/tmp/qv_iasia_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_IASIA_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    const std::string addrs = "tcp://127.0.0.1:24000;tcp://127.0.0.1:24001;X1";
    const auto at = xml.find(addrs);
    ASSERT_NE(std::string::npos, at);
    xml.replace(at, addrs.size(), server.tradeAddrs());
    std::ofstream(folder + "/qvhost.xml") << xml;

    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_IASIA_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("iasia started")) << host.output();
        ASSERT_TRUE(server.waitForReady());
        ASSERT_TRUE(host.waitFor("logged in")) << host.output();
        EXPECT_TRUE(host.send("buy iasia HKEX.00700 400 368.2"));
        EXPECT_TRUE(host.waitFor("of order 100001")) << host.output();
        EXPECT_TRUE(host.send("positions iasia"));
        EXPECT_TRUE(host.waitFor("HKEX.00701")) << host.output();
        EXPECT_TRUE(host.send("funds iasia"));
        EXPECT_TRUE(host.waitFor("USD")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("ia-Trade-02"));
    }
    ASSERT_FALSE(server.received("New").empty());
    EXPECT_EQ("HK;H;00700", server.received("New").at(0).field(5));
    std::ifstream log(folder + "/qvhost.log");
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_EQ(std::string::npos, logText.str().find("ia-Trade-02"));
    EXPECT_EQ(std::string::npos, logText.str().find("ia-Sign-01"));
    std::system(("rm -rf " + folder).c_str());
}

#endif
