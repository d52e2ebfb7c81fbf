#pragma once
// The host program as a child process with its console on pipes, for tests that run an
// adapter's example configuration the way a user does.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace QV::Testing {

class HostProcess {
public:
    HostProcess() = default;
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Starts `program --config qvhost.xml --plugins <pluginDir>` in `folder`.
    bool start(const std::string& program, const std::string& folder, const std::string& pluginDir)
    {
        int in[2], out[2];
        if (::pipe(in) != 0) return false;
        if (::pipe(out) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return false;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::close(in[1]);
            ::close(out[0]);
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            ::execl(program.c_str(), "qvhost", "--config", "qvhost.xml", "--plugins", pluginDir.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        return m_pid > 0;
    }

    // Ends the console and gives the host five seconds to finish before it is killed.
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

    // Types one console line; false when the host no longer reads.
    bool send(const std::string& line)
    {
        const std::string text = line + "\n";
        return ::write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // Reads until the output holds `text`; false after the time-out or at the end of output.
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

} // namespace QV::Testing
