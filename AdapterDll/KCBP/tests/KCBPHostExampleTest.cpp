// The example configuration in the host program against the loopback KCBP server.
#include <QV/Testing/KcbpServer.h>

#include <QV/Testing/HostProcess.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM


TEST(KCBPHostExample, LogsInAndTradesFromTheHostsConsole)
{
    QV::Testing::KcbpServerSettings settings;
    settings.autoFill = true;
    QV::Testing::KcbpServer server(settings);
    ASSERT_TRUE(server.start());
    char pattern[] = "/tmp/qv_kcbp_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_KCBP_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    const auto at = xml.find("127.0.0.1:21000");
    ASSERT_NE(std::string::npos, at);
    xml.replace(at, 15, "127.0.0.1:" + std::to_string(server.port()));
    std::ofstream(folder + "/qvhost.xml") << xml;

    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_KCBP_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("kcbp started")) << host.output();
        EXPECT_EQ(4, server.connections()); // the query session and three pooled ones
        EXPECT_TRUE(host.send("buy kcbp SSE.600000 1000 10.5"));
        // The server fills in two halves as the tracker polls: two fills, numbered per order.
        EXPECT_TRUE(host.waitFor("trade 1-2 of order 1")) << host.output();
        EXPECT_TRUE(host.send("positions kcbp"));
        EXPECT_TRUE(host.waitFor("position SSE.600000")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("135790"));
        EXPECT_EQ(std::string::npos, host.output().find("kcbppass"));
    }
    std::ifstream log(folder + "/qvhost.log");
    std::stringstream logText;
    logText << log.rdbuf();
    // No password in the log, in clear or encoded as the requests carry it.
    EXPECT_EQ(std::string::npos, logText.str().find("135790"));
    EXPECT_EQ(std::string::npos, logText.str().find("kcbppass"));
    const std::string encoded = server.requests("410301").at(0).field("trdpwd");
    EXPECT_EQ(std::string::npos, logText.str().find(encoded));
    std::system(("rm -rf " + folder).c_str());
}

#endif
