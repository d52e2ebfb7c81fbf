#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

// The connect cycle both reconnecting clients share: the address list and the current
// index, the run that start and stop bound, the reconnect wait, and the strand every step
// of the cycle runs on. Steps of an earlier run (before a stop) find their run gone.
class ClientCycle {
public:
    ClientCycle(boost::asio::io_context& io, const std::string& host, int port);
    ClientCycle(boost::asio::io_context& io, const std::string& addressText);

    // Any thread.
    unsigned begin();
    void end();
    bool isCurrent(unsigned run) const { return m_running.load() && run == m_run.load(); }
    unsigned run() const { return m_run.load(); }
    bool running() const { return m_running.load(); }

    // The address of the next attempt; false when the list is empty.
    bool address(std::string& host, int& port) const;
    // After a failure: moves to the next address (wrapping) and gives the old and the next
    // one for the log line ("0.0.0.0" and 0 for an empty list).
    void advance(std::string& oldHost, int& oldPort, std::string& nextHost, int& nextPort);
    // On the cycle's strand: arms the reconnect wait; the handler runs on the strand.
    void wait(std::function<void(const boost::system::error_code&)> handler);
    void cancelWait();

    boost::asio::io_context::strand& strand() { return m_strand; }
    std::chrono::milliseconds delay() const { return m_delay; }
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    const std::vector<std::string>& hosts() const { return m_hosts; }
    const std::vector<int>& ports() const { return m_ports; }
    int currentIndex() const { return m_currentIndex.load(); }

private:
    std::vector<std::string> m_hosts;
    std::vector<int> m_ports;
    std::atomic<int> m_currentIndex;
    boost::asio::steady_timer m_reconnectTimer;
    boost::asio::io_context::strand m_strand;
    std::atomic<bool> m_running;
    std::atomic<unsigned> m_run;
    std::chrono::milliseconds m_delay;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
