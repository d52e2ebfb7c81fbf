// The example configuration in the host program against the loopback Vozud server.
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/VozudServer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM

TEST(VozudHostExample, LogsInAndTradesFromTheHostsConsole)
{
    QV::Testing::VozudServerSettings settings;
    settings.autoFill = true;
    QV::Testing::VozudServer server(settings);
    ASSERT_TRUE(server.start());
    char pattern[] = "/tmp/qv_vozud_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_VOZUD_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    for (std::string::size_type at; (at = xml.find("127.0.0.1:23000")) != std::string::npos;)
        xml.replace(at, 15, "127.0.0.1:" + std::to_string(server.port()));
    std::ofstream(folder + "/qvhost.xml") << xml;

    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_VOZUD_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("vozud started")) << host.output();
        ASSERT_TRUE(server.waitFor("os_order", 2));
        EXPECT_TRUE(host.send("buy vozud HKEX.00700 400 368.2"));
        // The server fills in two halves.
        EXPECT_TRUE(host.waitFor("trade T500002 of order V100001")) << host.output();
        EXPECT_TRUE(host.send("positions vozud"));
        EXPECT_TRUE(host.waitFor("position HKEX.00700")) << host.output();
        EXPECT_TRUE(host.send("funds vozud"));
        EXPECT_TRUE(host.waitFor("USD")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("vz-Secret-77"));
    }
    EXPECT_EQ("C1001", server.received("order_action:Add").at(0).field("client_acc_code"));
    std::ifstream log(folder + "/qvhost.log");
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_NE(std::string::npos, logText.str().find("--Vozud--will send")); // the sends are logged...
    EXPECT_EQ(std::string::npos, logText.str().find("vz-Secret-77"));      // ...without the password
    std::system(("rm -rf " + folder).c_str());
}

#endif
