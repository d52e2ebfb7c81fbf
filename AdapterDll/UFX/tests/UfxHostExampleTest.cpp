// The example configuration in the host program against the loopback gateway.
#include <QV/Testing/UfxGateway.h>

#include <QV/Testing/HostProcess.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM

namespace {

// A new folder holding the example configuration, its addresses pointed at `gateway`.
std::string exampleFolder(const QV::Testing::UfxGateway& gateway)
{
    char pattern[] = "/tmp/qv_ufx_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_UFX_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    const std::string addrs = "tcp://127.0.0.1:25000;tcp://127.0.0.1:25001";
    for (std::size_t at = xml.find(addrs); at != std::string::npos; at = xml.find(addrs))
        xml.replace(at, addrs.size(), gateway.tradeAddrs());
    std::ofstream(folder + "/qvhost.xml") << xml;
    return folder;
}

} // namespace

TEST(UfxHostExample, LogsInAndTradesFromTheHostsConsole)
{
    QV::Testing::UfxGateway::Settings settings;
    settings.autoFill = true;
    QV::Testing::UfxGateway gateway(settings);
    ASSERT_TRUE(gateway.start());
    const std::string folder = exampleFolder(gateway);
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_UFX_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("ufxstk started")) << host.output();
        ASSERT_TRUE(host.waitFor("ufxfut started")) << host.output();
        EXPECT_EQ(2, gateway.subscriptions());
        EXPECT_TRUE(host.send("buy ufxstk SSE.600000 1000 10.5"));
        EXPECT_TRUE(host.waitFor("trade")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("ufxpass"));
    }
    std::ifstream log(folder + "/qvhost.log");
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_EQ(std::string::npos, logText.str().find("ufxpass"));
    EXPECT_EQ(std::string::npos, logText.str().find("TOKEN-"));
    std::system(("rm -rf " + folder).c_str());
}

// The entry is booked, then the link drops before its answer: the console says the order's
// outcome is unknown and never that it was refused (an operator would send it again).
TEST(UfxHostExample, AnEntryWhoseAnswerIsLostIsShownAsOfUnknownOutcome)
{
    QV::Testing::UfxGateway gateway;
    ASSERT_TRUE(gateway.start());
    gateway.closeLinkAfterBooking(91001);
    const std::string folder = exampleFolder(gateway);
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_UFX_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("ufxstk started")) << host.output();
        EXPECT_TRUE(host.send("buy ufxstk SSE.600000 1000 10.5"));
        EXPECT_TRUE(host.waitFor("[ufxstk] order outcome unknown (not refused")) << host.output();
        EXPECT_EQ(std::string::npos, host.output().find("order refused")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    std::system(("rm -rf " + folder).c_str());
}

#endif
