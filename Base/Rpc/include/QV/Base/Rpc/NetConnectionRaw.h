#pragma once

#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/NetSocket.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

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
class NetManager;
class NetTimeSource;
class SendQueue;

// An unframed TCP byte stream: the bytes of each read go to onDataReceived as they came,
// sent bytes go out unchanged. Heartbeat and receive time-out stay off until their setters
// switch them on; a silence of more than one time-out interval (any byte counts, the stream
// has no packages) closes it with timed_out a millisecond or two after that limit. May be started again after a close (the raw client reconnects the same
// object). Always owned by a boost::shared_ptr; handlers run on its strand.
class QV_RPC_API NetConnectionRaw : public boost::enable_shared_from_this<NetConnectionRaw> {
public:
    using Strand = boost::asio::io_context::strand;
    using StrandPtr = boost::shared_ptr<Strand>;
    using ConnectHandler = boost::function<void(const boost::system::error_code&)>;

    NetConnectionRaw(StrandPtr strand, boost::shared_ptr<NetSocket> socket);
    NetConnectionRaw(const NetConnectionRaw&) = delete;
    NetConnectionRaw& operator=(const NetConnectionRaw&) = delete;
    virtual ~NetConnectionRaw();

    // The thread that completed the connect or accept; 0.
    int start();
    // Any thread; closes silently (no onDisconnected); 0.
    int stop();
    // Any thread. Queues the bytes; false while not connected or when the queue is full.
    bool async_sendData(void* data, int length);
    // Any thread. Blocking write; false while not connected or when the write failed.
    bool sendData(void* data, int length);
    // Any thread. Positive: the cycle starts at once and repeats; 0 or less: it ends.
    void setHeartbeatInterval(int seconds);
    void setTimeoutInterval(int seconds);
    void setHeartbeatInterval(std::chrono::milliseconds interval);
    void setTimeoutInterval(std::chrono::milliseconds interval);
    // The clock of the checks (the steady clock when never set); before the first start or
    // setter.
    void setTimeSource(std::shared_ptr<NetTimeSource> source);
    // The queue limit (64 MiB) and the slow-write threshold (5 s); set before start.
    void setQueueLimit(std::int64_t bytes) { m_queueLimit = bytes; }
    void setSlowWriteThreshold(std::chrono::milliseconds t) { m_slowWrite = t; }

    bool isConnected() const { return m_connected.load(); }
    const std::string& localAddress() const { return m_localAddress; }
    const std::string& peerAddress() const { return m_peerAddress; }
    double recvTotal() const { return m_recvTotal.load(); }
    double sendTotal() const { return m_sendTotal.load(); }
    int waitingCapacity();

    void setNetManager(boost::shared_ptr<NetManager> manager);
    void async_connect(const std::string& host, int port, const ConnectHandler& handler);
    void connect(const std::string& host, int port, boost::system::error_code& ec);
    boost::asio::ip::tcp::socket& getSocket();
    boost::shared_ptr<NetSocket> getSocketPtr();
    StrandPtr getStrand() const { return m_strand; }

protected:
    void init();

    // Tells the manager (the socket is set up and the address texts are written by then).
    virtual void onConnected();
    // Tells the manager: removes itself, then the manager's onDisconnected.
    virtual void onDisconnected(const boost::system::error_code& ec);
    // The data is valid during the call only.
    virtual void onDataReceived(void* data, unsigned int length);
    // Called at every heartbeat tick; send your keep-alive here.
    virtual void onSendingHeartbeat();

    void close();
    // Runs the virtual onDisconnected, catching and logging what it throws.
    void reportDisconnected(const boost::system::error_code& ec);

    boost::weak_ptr<NetManager> m_manager;
    boost::shared_ptr<NetSocket> m_socket;
    StrandPtr m_strand;
    std::recursive_mutex m_mutex;

private:
    friend class NetManager;

    void doClose();
    void readAddresses();
    void recvData(unsigned generation);
    void handleRecvData(unsigned generation, const boost::system::error_code& ec, std::size_t bytes);
    bool sendDataAsync(const void* data, int length);
    void startWrite(unsigned generation);
    void doSendData(unsigned generation);
    void handleSendData(unsigned generation, const boost::system::error_code& ec, std::size_t bytes);
    void handleConnectionError(unsigned generation, const boost::system::error_code& ec);
    void postConnectionError(const boost::system::error_code& ec);
    HeartbeatCycle& cycle();
    void heartbeat();
    void flowStats();

    std::atomic<bool> m_connected;
    // Counts the starts: handlers of an earlier connection of this object do nothing.
    std::atomic<unsigned> m_generation;
    std::vector<unsigned char> m_recvBuffer;
    // Waiting and sending buffers, at most one write in flight; under m_mutex.
    std::unique_ptr<SendQueue> m_queue;
    std::shared_ptr<NetTimeSource> m_timeSource;
    // Heartbeat and time-out checks; built on first use, with the clock set by then.
    std::once_flag m_cycleOnce;
    std::unique_ptr<HeartbeatCycle> m_cycle;
    bool m_cycleEventsSet = false;
    std::string m_localAddress;
    std::string m_peerAddress;
    // Quiet checks may run on two I/O threads at once: each takes the last figure over whole.
    std::atomic<double> m_lastRecvTotal;
    std::atomic<double> m_lastSendTotal;
    std::atomic<double> m_recvTotal;
    std::atomic<double> m_sendTotal;
    std::int64_t m_sendStartTime;
    std::int64_t m_queueLimit;
    std::chrono::milliseconds m_slowWrite;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
