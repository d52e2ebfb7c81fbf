#pragma once

#include <QV/Base/Rpc/Export.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

class HeartbeatCycle;
class NetTimeSource;

// A UDP endpoint for datagram feeds: binds to a listen address (optional), joins IPv4
// multicast groups, hands each datagram to onPackage and sends datagrams to one target.
// A heartbeat check calls onSendingHeartbeat and a receive check logs rates once per
// interval and warns once after a silence of more than twice its interval (60 s by
// default), a millisecond or two after that limit. Handlers run on the I/O context's threads without
// a strand. Always owned by a boost::shared_ptr.
class QV_RPC_API UdpClient : public boost::enable_shared_from_this<UdpClient> {
public:
    explicit UdpClient(boost::asio::io_context& ioService);
    UdpClient(boost::asio::io_context& ioService, const std::string& host, int port);
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;
    virtual ~UdpClient();

    // Any thread. 0 when started (or already), -1 when the socket could not be set up.
    int start();
    // Any thread. Closes the socket and ends receiving and both checks; 1.
    int stop();
    // Any thread. One datagram to the target; the length, or 0 on failure.
    int sendPackage(const void* data, int length);
    // Any thread, while started. Broadcast is switched on for a broadcast address only.
    // 0, or -1 when not started or the host is not a numeric address.
    int setTargetAddr(const std::string& host, int port);
    // Any thread, while started. 0, or -1.
    int joinMulticast(const std::string& group);
    // Any thread. Positive: the check runs at once and then every interval; else it ends.
    // start() resets them to 15 and 30 s (or to those of setDefaultIntervals).
    void setHeartbeatInterval(int seconds);
    void setTimeoutInterval(int seconds);
    void setHeartbeatInterval(std::chrono::milliseconds interval);
    void setTimeoutInterval(std::chrono::milliseconds interval);
    // Set before start: the intervals start() applies, and the pause after a failed receive.
    void setDefaultIntervals(std::chrono::milliseconds heartbeat, std::chrono::milliseconds timeout);
    void setReceiveErrorPause(std::chrono::milliseconds pause) { m_errorPause = pause; }
    // The clock of the checks (the steady clock when never set); before start and setters.
    void setTimeSource(std::shared_ptr<NetTimeSource> source);

    bool isStarted() const { return m_started.load(); }
    double recvTotal() const { return m_recvTotal.load(); }
    double recvCount() const { return m_recvCount.load(); }
    double sendTotal() const { return m_sendTotal.load(); }
    // The bound local port (0 while closed).
    int localPort();
    bool broadcastEnabled();

    // True for 255.255.255.255 and for the broadcast address of a local interface.
    static bool isBroadcastAddress(const boost::asio::ip::address& address);

protected:
    // One datagram; the data is valid during the call only.
    virtual void onPackage(const void* data, unsigned int length);
    virtual void onSendingHeartbeat();

private:
    void init();
    void recv(unsigned run);
    void handleRecv(unsigned run, const boost::system::error_code& ec, std::size_t bytes);
    HeartbeatCycle& cycle();
    void heartbeat();
    void warnSilence(std::int64_t limitMs);
    void flowStats();

    boost::asio::ip::udp::endpoint m_targetEndpoint;
    boost::asio::ip::udp::endpoint m_senderEndpoint;
    boost::asio::io_context& m_ioService;
    boost::asio::ip::udp::socket m_socket;
    std::string m_listenHost;
    int m_listenPort;
    std::string m_targetHost;
    int m_targetPort;
    std::atomic<bool> m_started;
    // Counts starts and stops: handlers of an earlier run do nothing.
    std::atomic<unsigned> m_run;
    std::vector<unsigned char> m_recvBuffer;
    boost::asio::steady_timer m_errorTimer;
    std::shared_ptr<NetTimeSource> m_timeSource;
    // Heartbeat and time-out checks; built on first use, with the clock set by then.
    std::once_flag m_cycleOnce;
    std::unique_ptr<HeartbeatCycle> m_cycle;
    bool m_cycleEventsSet = false;
    std::chrono::milliseconds m_defaultHeartbeat;
    std::chrono::milliseconds m_defaultTimeout;
    std::chrono::milliseconds m_errorPause;
    // Quiet checks may run on two I/O threads at once: each takes the last figure over whole.
    std::atomic<double> m_lastRecvTotal;
    std::atomic<double> m_lastSendTotal;
    std::atomic<double> m_recvTotal;
    std::atomic<double> m_sendTotal;
    std::atomic<double> m_recvCount;
    // Socket and timers are used from several threads; this keeps them apart.
    std::recursive_mutex m_mutex;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
