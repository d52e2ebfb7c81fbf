// The example configuration in the host program against the loopback agents.
#include <QV/Testing/BridgeAgent.h>
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/TradeAgent.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM

namespace {

// A loopback port nobody listens on now.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

void replace(std::string& text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
}

// A new folder holding the example configuration with the agent's RPC port and the server
// mode's listening port.
std::string exampleFolder(int agentPort, int serverPort)
{
    char pattern[] = "/tmp/qv_agent_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_AGENT_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    replace(xml, "127.0.0.1:17101\"", "127.0.0.1:" + std::to_string(agentPort) + "\"");
    replace(xml, "127.0.0.1:17102\"", "127.0.0.1:" + std::to_string(serverPort) + "\"");
    std::ofstream(folder + "/qvhost.xml") << xml;
    return folder;
}

TEST(AgentHostExample, TradesFromTheHostsConsoleInBothModes)
{
    QV::Testing::TradeAgent agent;
    ASSERT_TRUE(agent.start());
    const int serverPort = freePort();
    ASSERT_GT(serverPort, 0);
    QV::Testing::BridgeAgent bridge;
    bridge.start("127.0.0.1", serverPort, std::chrono::milliseconds(50));

    const std::string folder = exampleFolder(agent.port(), serverPort);

    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_AGENT_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("agents started")) << host.output();
        EXPECT_TRUE(host.send("buy agentc SSE.600000 2 10.5"));
        EXPECT_TRUE(host.waitFor("[agentc] trade T000001 of order A000001 SSE.600000")) << host.output();
        EXPECT_TRUE(host.send("positions agentc"));
        EXPECT_TRUE(host.waitFor("[agentc] position SSE.600000")) << host.output();
        EXPECT_TRUE(host.waitFor("[agents] connected")) << host.output();
        EXPECT_TRUE(host.send("buy agents SZSE.000001 100 9.8"));
        EXPECT_TRUE(host.waitFor("[agents] trade T000001 of order A000001 SZSE.000001")) << host.output();
        EXPECT_TRUE(host.send("orders agents"));
        EXPECT_TRUE(host.waitFor("[agents] 1 orders")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("secret"));
    }
    std::ifstream log(folder + "/qvhost.log");
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_EQ(std::string::npos, logText.str().find("secret")) << "no password in the log";
    std::system(("rm -rf " + folder).c_str());
}

// Another program listens on the port the server mode is given: the host says that adapter
// failed to start, with the reason, and does not call it started; the client-mode adapter of
// the same configuration still trades.
TEST(AgentHostExample, ServerModeOnATakenPortIsReportedAsAFailedStart)
{
    QV::Testing::TradeAgent agent;
    ASSERT_TRUE(agent.start());
    const int taker = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(0, ::bind(taker, reinterpret_cast<sockaddr*>(&a), sizeof a));
    ASSERT_EQ(0, ::listen(taker, 4));
    ASSERT_EQ(0, ::getsockname(taker, reinterpret_cast<sockaddr*>(&a), &len));
    const std::string takenPort = std::to_string(ntohs(a.sin_port));

    const std::string folder = exampleFolder(agent.port(), std::stoi(takenPort));
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_AGENT_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("agents failed to start: cannot listen on 127.0.0.1:" + takenPort)) << host.output();
        ASSERT_TRUE(host.waitFor("agentc started")) << host.output();
        EXPECT_EQ(std::string::npos, host.output().find("agents started")) << host.output();
        EXPECT_TRUE(host.send("buy agentc SSE.600000 2 10.5"));
        EXPECT_TRUE(host.waitFor("[agentc] trade T000001 of order A000001 SSE.600000")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    ::close(taker);
    std::system(("rm -rf " + folder).c_str());
}

} // namespace

#endif
