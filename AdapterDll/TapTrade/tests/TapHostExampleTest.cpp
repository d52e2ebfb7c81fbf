// The example configuration in the host program against the loopback front.
#include <QV/Testing/TapFront.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM

namespace {

// qvhost as a child with its console on pipes.
class HostProcess {
public:
    bool start(const std::string& folder)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::close(in[1]);
            ::close(out[0]);
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            ::execl(QV_HOST_PROGRAM, "qvhost", "--config", "qvhost.xml", "--plugins", QV_TAP_PLUGIN_DIR, nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        return m_pid > 0;
    }
    ~HostProcess()
    {
        if (m_in >= 0) ::close(m_in);
        if (m_pid > 0) {
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i) ::usleep(50000);
            if (::waitpid(m_pid, &status, WNOHANG) == 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
        }
        if (m_out >= 0) ::close(m_out);
    }
    void send(const std::string& line)
    {
        const std::string text = line + "\n";
        ASSERT_EQ(static_cast<ssize_t>(text.size()), ::write(m_in, text.data(), text.size()));
    }
    // Reads until the output holds `text` after `from`; false after the timeout.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_output.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n <= 0) return m_output.find(text) != std::string::npos;
            m_output.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    const std::string& output() const { return m_output; }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_output;
};

} // namespace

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
        HostProcess host;
        ASSERT_TRUE(host.start(folder));
        // The host's own wording may change: look for the values the front made.
        ASSERT_TRUE(host.waitFor("20240105")) << host.output();
        host.send("buy tap SHFE.cu1805 2 50000");
        EXPECT_TRUE(host.waitFor("M000001")) << host.output();
        EXPECT_TRUE(host.waitFor("TO000001")) << host.output();
        host.send("positions tap");
        EXPECT_TRUE(host.waitFor("Long 2")) << host.output();
        host.send("funds tap");
        EXPECT_TRUE(host.waitFor("950000")) << host.output();
        host.send("quit");
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("secret"));
    }
    std::system(("rm -rf " + folder).c_str());
}

#endif
