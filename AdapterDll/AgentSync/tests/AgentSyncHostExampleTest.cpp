// The example configuration in the host program against the loopback synchronous agent.
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/SyncTradeAgent.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM

TEST(AgentSyncHostExample, LogsInAndTradesFromTheHostsConsole)
{
    QV::Testing::SyncTradeAgent agent;
    agent.setPageSize(100);
    ASSERT_TRUE(agent.start());

    char pattern[] = "/tmp/qv_agentsync_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_AGENTSYNC_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    const std::string from = "127.0.0.1:17111\"";
    const auto at = xml.find(from);
    ASSERT_NE(std::string::npos, at);
    xml.replace(at, from.size(), "127.0.0.1:" + std::to_string(agent.port()) + "\"");
    std::ofstream(folder + "/qvhost.xml") << xml;

    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_AGENTSYNC_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("[agentsync] logged in")) << host.output();
        EXPECT_TRUE(host.send("buy agentsync SSE.600000 100 10.5"));
        EXPECT_TRUE(host.waitFor("A000001")) << host.output();
        EXPECT_TRUE(host.send("buy agentsync SSE.Q600001 100 9"));
        EXPECT_TRUE(host.waitFor("A000002")) << host.output();
        EXPECT_TRUE(host.send("cancel agentsync A000002"));
        EXPECT_TRUE(host.send("orders agentsync"));
        EXPECT_TRUE(host.waitFor("[agentsync] 2 orders")) << host.output();
        EXPECT_TRUE(host.send("trades agentsync"));
        EXPECT_TRUE(host.waitFor("[agentsync] 1 trades")) << host.output();
        EXPECT_TRUE(host.send("positions agentsync"));
        EXPECT_TRUE(host.waitFor("[agentsync] 1 positions")) << host.output();
        EXPECT_TRUE(host.send("funds agentsync"));
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("secret")) << host.output();
    }
    EXPECT_EQ(1, agent.count("login"));
    EXPECT_EQ(1, agent.count("reqOrderCancel"));
    std::ifstream log(folder + "/qvhost.log");
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_EQ(std::string::npos, logText.str().find("secret")) << "no password in the log";
    std::system(("rm -rf " + folder).c_str());
}

#endif
