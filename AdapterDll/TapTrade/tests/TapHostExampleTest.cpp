// The example configuration in the host program against the loopback front.
#include <QV/Testing/TapFront.h>

#include <QV/Testing/HostProcess.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM


TEST(TapHostExample, TradesFromTheHostsConsole)
{
    QV::Testing::TapFront front;
    front.setAutoFill(true);
    ASSERT_TRUE(front.start());
    char pattern[] = "/tmp/qv_tap_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_TAP_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    const auto at = xml.find("127.0.0.1:17001");
    ASSERT_NE(std::string::npos, at);
    xml.replace(at, 15, "127.0.0.1:" + std::to_string(front.port()));
    std::ofstream(folder + "/qvhost.xml") << xml;

    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_TAP_PLUGIN_DIR));
        // The host's own wording may change: look for the values the front made.
        ASSERT_TRUE(host.waitFor("20240105")) << host.output();
        EXPECT_TRUE(host.send("buy tap SHFE.cu1805 2 50000"));
        EXPECT_TRUE(host.waitFor("M000001")) << host.output();
        EXPECT_TRUE(host.waitFor("TO000001")) << host.output();
        EXPECT_TRUE(host.send("positions tap"));
        EXPECT_TRUE(host.waitFor("Long 2")) << host.output();
        EXPECT_TRUE(host.send("funds tap"));
        EXPECT_TRUE(host.waitFor("950000")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("secret"));
    }
    std::system(("rm -rf " + folder).c_str());
}

#endif
