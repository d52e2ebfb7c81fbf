// The example configuration in the host program over the control's stand-in.
#include <QV/Testing/HostProcess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef QV_HOST_PROGRAM

namespace {

TEST(CqgHostExample, TradesFromTheHostsConsole)
{
    char pattern[] = "/tmp/qv_cqg_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    ASSERT_EQ(0, std::system(("cp " QV_CQG_EXAMPLE_DIR "/qvhost.xml " QV_CQG_EXAMPLE_DIR "/cqg-scenario.txt " + folder)
                                 .c_str()));
    // Set before the host is forked; this test starts no thread of its own before.
    ::setenv("QV_CQG_SCENARIO", (folder + "/cqg-scenario.txt").c_str(), 1);
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_CQG_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("logged in")) << host.output();
        EXPECT_TRUE(host.send("buy cqg SGX.CN1812 2 12.5"));
        EXPECT_TRUE(host.waitFor("AllTraded")) << host.output();
        EXPECT_TRUE(host.send("positions cqg"));
        EXPECT_TRUE(host.waitFor("UC1903")) << host.output();
        EXPECT_TRUE(host.send("funds cqg"));
        EXPECT_TRUE(host.waitFor("250000")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        // Its gateway and its data connection each report coming up: one line says so.
        const std::string out = host.output();
        std::size_t connected = 0;
        for (auto at = out.find("[cqg] connected"); at != std::string::npos; at = out.find("[cqg] connected", at + 1))
            ++connected;
        EXPECT_EQ(1u, connected) << out;
    }
    std::system(("rm -rf " + folder).c_str());
}

} // namespace

#endif
