// The example configuration in the host program against the loopback CITIC service.
#include <QV/Testing/CiticService.h>

#include <QV/Testing/HostProcess.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM

namespace {
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(CiticHostExample, LogsInThreeAccountsAndTradesFromTheHostsConsole)
{
    QV::Testing::CiticService::Settings settings;
    settings.autoFill = true;
    QV::Testing::CiticService service(settings);
    ASSERT_TRUE(service.start());
    char pattern[] = "/tmp/qv_citic_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ofstream(folder + "/qvhost.xml") << readAll(QV_CITIC_EXAMPLE_DIR "/qvhost.xml");
    std::string cfg = readAll(QV_CITIC_EXAMPLE_DIR "/citic.cfg");
    const auto at = cfg.find("127.0.0.1:27000");
    ASSERT_NE(std::string::npos, at);
    cfg.replace(at, 15, "127.0.0.1:" + std::to_string(service.port()));
    std::ofstream(folder + "/citic.cfg") << cfg;
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_CITIC_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("citicstk started")) << host.output();
        ASSERT_TRUE(host.waitFor("citicopt started")) << host.output();
        ASSERT_TRUE(host.waitFor("citiccrd started")) << host.output();
        ASSERT_TRUE(service.waitSubscribers(3));
        EXPECT_TRUE(host.send("buy citicstk SSE.600000 1000 10.5"));
        EXPECT_TRUE(host.waitFor("trade")) << host.output();
        EXPECT_TRUE(host.send("funds citiccrd"));
        EXPECT_TRUE(host.waitFor("funds ")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("246810"));
        EXPECT_EQ(std::string::npos, host.output().find("TK9F3A7C21"));
    }
    const std::string log = readAll(folder + "/qvhost.log");
    EXPECT_EQ(std::string::npos, log.find("246810"));
    EXPECT_EQ(std::string::npos, log.find("TK9F3A7C21"));
    std::system(("rm -rf " + folder).c_str());
}

#endif
