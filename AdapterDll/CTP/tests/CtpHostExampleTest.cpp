// The example configuration in the host program against the loopback fronts.
#include <QV/Testing/CtpFront.h>
#include <QV/Testing/HostProcess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

TEST(CtpHostExample, TradesQuotesAndInstrumentsFromTheHostsConsole)
{
    QV::Testing::CtpFront front;
    front.setAutoFill(true);
    front.generateInstruments(100);
    front.setDepthInterval(std::chrono::milliseconds(50));
    ASSERT_TRUE(front.start());
    char pattern[] = "/tmp/qv_ctp_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_CTP_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    ASSERT_NE(std::string::npos, xml.find("127.0.0.1:17202"));
    replaceAll(xml, "127.0.0.1:17201", "127.0.0.1:" + std::to_string(front.tradePort()));
    replaceAll(xml, "127.0.0.1:17202", "127.0.0.1:" + std::to_string(front.mdPort()));
    std::ofstream(folder + "/qvhost.xml") << xml;

    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_CTP_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("ctpm started")) << host.output();
        // The instruments the plug-in filled are counted, whichever table it fills (80 of the
        // front's 100: the kinds the plug-in does not convert are left out).
        EXPECT_TRUE(host.waitFor(", 80 instruments")) << host.output();
        EXPECT_TRUE(host.send("adapters"));
        EXPECT_TRUE(host.waitFor("ctpm: market information, online")) << host.output();
        EXPECT_TRUE(host.send("order ctp Buy SHFE.cu1805 2 50000 Open"));
        EXPECT_TRUE(host.waitFor("AllTraded")) << host.output();
        EXPECT_TRUE(host.send("positions ctp"));
        EXPECT_TRUE(host.waitFor("cu1805")) << host.output();
        EXPECT_TRUE(host.send("subscribe ctpq SHFE.cu1805"));
        EXPECT_TRUE(host.waitFor("tick SHFE.cu1805")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("secret"));
    }
    std::system(("rm -rf " + folder).c_str());
}

} // namespace

#endif
