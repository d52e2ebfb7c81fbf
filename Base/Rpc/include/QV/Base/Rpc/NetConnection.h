#pragma once

#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/NetConnectionSettings.h>
#include <QV/Base/Rpc/NetPackageHeader.h>
#include <QV/Base/Rpc/NetPackageParser.h>
#include <QV/Base/Rpc/NetSocket.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

class BodyStore;
struct DecompressGate;
class HeartbeatCycle;
class NetBufferPool;
class NetBuffers;
struct NetLogTexts;
class NetManager;
class SendQueue;

// Counters of compressed traffic per message id (first four body bytes, little-endian).
struct QV_RPC_API FlowStat {
    std::int32_t msgID = 0;
    std::int32_t cnt = 0;
    double preLen = 0.0;
    double len = 0.0;
};

// One TCP connection carrying framework packages both ways: reads and reassembles packages
// and hands them to its owner, queues packages with at most one write in flight, sends
// heartbeats, drops a silent peer and reports its own loss to its manager.
// Always owned by a boost::shared_ptr; every queued handler holds one. Completions, timers
// and posted calls run on the connection's strand.
// Large compressed bodies are decompressed by shared worker threads; every package still
// reaches the owner on the strand in the order it came. Packages read before the peer
// closed (or another loss) reach the owner before the loss is reported; once the owner has
// stopped the connection, none does.
class QV_RPC_API NetConnection : public boost::enable_shared_from_this<NetConnection> {
public:
    using Strand = boost::asio::io_context::strand;
    using StrandPtr = boost::shared_ptr<Strand>;
    using ConnectHandler = boost::function<void(const boost::system::error_code&)>;

    enum State { IDLE = 0, STARTING = 1, RUNNING = 2, STOPPING = 3, RESTARTING = 4 };

    NetConnection(StrandPtr strand, boost::shared_ptr<NetSocket> socket,
                  const NetConnectionSettings& settings = NetConnectionSettings());
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;
    virtual ~NetConnection();

    // Any thread, once the connect or accept completed. On the strand: reads the address
    // texts, runs onConnected, arms the checks and starts reading; 0 always (nothing happens
    // unless idle). From its return the connection counts as connected and takes packages:
    // those sent before the strand has run the start wait and leave right after the ones
    // onConnected sends, in the order they were sent.
    int start();
    // Any thread. Close without (stop) or with (restart, connection_aborted) a report to the
    // owner; -1 unless starting or running.
    int stop();
    int restart();
    // Any thread. Closes silently on the strand whatever the state, a connect still in flight
    // too (its handler gets operation_aborted); done (may be empty) runs on the strand after.
    void abort(const boost::function<void()>& done = boost::function<void()>());

    // Any thread. True once queued; false while not connected (nor started) or when the
    // queue is full.
    bool sendPackage(const void* body, int len, Common::COMPRESS_TYPE compress);
    bool sendPackage(const void* body, int len, unsigned int id, unsigned char type, Common::COMPRESS_TYPE compress);
    // The header's length is written anew.
    bool sendPackage(const NetPackageHeader& header, const void* body, int len);

    // Any thread. A positive value starts the cycle anew at once; 0 or less ends it.
    void setHeartbeatInterval(int seconds);
    void setTimeoutInterval(int seconds);
    void setHeartbeatInterval(std::chrono::milliseconds interval);
    void setTimeoutInterval(std::chrono::milliseconds interval);
    // Any thread. Only stores the two intervals; each cycle uses its new one at its next check.
    void setIntervals(std::chrono::milliseconds heartbeat, std::chrono::milliseconds timeout);

    // True from start() until the connection closes (or its start failed).
    bool isConnected() const { return takesSends(); }
    int getState() const { return m_state.load(); }
    // Written on the strand before onConnected; read them from the owner's callbacks (or
    // from any thread once onConnected has run).
    const std::string& localAddress() const { return m_localAddress; }
    const std::string& peerAddress() const { return m_peerAddress; }
    const NetConnectionSettings& settings() const { return m_settings; }
    // The compression a peer's type-6 package switched this connection to (0: none).
    int forcedCompress() const { return m_forcedCompress.load(); }

    void setNetManager(boost::shared_ptr<NetManager> manager);
    // Before start: where the connection takes its large buffers from and gives them back
    // to when it ends (a client keeps one pool for all its connections). Without a pool
    // they are the connection's own.
    void setBufferPool(std::shared_ptr<NetBufferPool> pool) { m_pool = std::move(pool); }
    boost::asio::ip::tcp::socket& getSocket();
    boost::shared_ptr<NetSocket> getSocketPtr();
    StrandPtr getStrand() const { return m_strand; }

    // Without a socket: onDisconnected(operation_aborted) instead, the handler is not called.
    void async_connect(const std::string& host, int port, const ConnectHandler& handler);
    void connect(const std::string& host, int port, boost::system::error_code& ec);

    // Snapshots for diagnostics.
    std::map<std::int32_t, FlowStat> recvStats();
    std::map<std::int32_t, FlowStat> sendStats();
    int waitingCapacity();
    // A write is in flight or queued; a send counts for the heartbeat cycle once it completes.
    bool isSending();
    // The receive time-out counts whole packages (heartbeats too), not bytes: a package
    // that stays incomplete for longer than the limit ends the link with timed_out, so a
    // length that lies cannot keep a link up on the bytes that follow it. The limit is
    // timeoutFactor times timeoutInterval (framework: more than 2 x 30 s) and silence is
    // noticed within a few milliseconds after it.
    // Reading waits for received packages to be unpacked and delivered: more than the
    // settings' heldLimit is held, or the stream ended (peer closed, error) behind them.
    bool isReadHeld() const { return m_readHeld.load(); }

protected:
    void init();
    bool sendData(void* data, int len, bool async);
    // Blocking write under the send mutex; false when not connected or the write failed
    // (the connection then closes on its strand with network_down).
    bool sendDataSync(void* data, int len);
    void onDataReceived(void* data, unsigned int len);

    virtual void onConnected();
    virtual void onDisconnected(const boost::system::error_code& ec);
    virtual void onRealPackageReceived(const NetPackageHeader& header, const void* body, unsigned int len);
    // requested: asked for by stop/restart/the manager, rather than after an error.
    virtual void doClose(bool requested);

    boost::weak_ptr<NetManager> m_manager;
    boost::shared_ptr<NetSocket> m_socket;
    StrandPtr m_strand;
    // Send queue, compression and statistics of sending; also taken by subclasses.
    std::recursive_mutex m_mutex;

private:
    friend class NetManager;

    void close();
    void doStart();
    void readAddresses();
    void recvData();
    void handleRecvData(const boost::system::error_code& ec, std::size_t bytes);
    struct Held;

    void onPackageReceived(const NetPackageHeader& header, const void* body, unsigned int len);
    void handOut(const NetPackageHeader& header, const void* payload, unsigned int payloadLen, unsigned int len);
    void deliver(const NetPackageHeader& header, const void* body, unsigned int len);
    void guardedUnpack(const NetPackageHeader& header, const void* body, unsigned int len);
    void hold(const NetPackageHeader& header, const void* body, unsigned int len, bool aside);
    void deliverHeld();
    void dropHeld();
    bool delivering() const;
    bool reading() const { return delivering() && !m_endPending; }
    // Received packages are taken from the stream while not too much is held.
    bool taking() const { return reading() && m_heldBytes <= m_settings.heldLimit; }
    void takeBuffered();
    void handleConnectionError(const boost::system::error_code& ec);
    void postConnectionError(const boost::system::error_code& ec);
    bool sendDataAsync(const void* data, int len);
    // Sends are taken from start() on, before they may go to the queue.
    // The state is read first: the start sets the flag before it leaves STARTING, so a start
    // that completes between the two reads is still seen as connected.
    bool takesSends() const
    {
        const int s = m_state.load();
        return s == STARTING || m_connected.load();
    }
    void flushEarlyLocked();
    // With `owned` (a buffer from the C heap of *ownedSize bytes that holds the bytes at its
    // front, head being *owned and no body): taken over whole instead of copied when it goes
    // straight to the queue and nothing waits there, *owned and *ownedSize then holding the
    // buffer the queue gave back.
    bool appendLocked(const void* head, int headLen, const void* body, int bodyLen, unsigned char** owned = nullptr,
                      std::size_t* ownedSize = nullptr);
    bool appendToQueueLocked(const void* head, int headLen, const void* body, int bodyLen,
                             unsigned char** owned = nullptr, std::size_t* ownedSize = nullptr);
    struct Outgoing;
    // 1: handed to a worker; 0: the caller compresses it itself; -1: not sent.
    int sendAside(const NetPackageHeader& header, const void* body, int len);
    void flushOutgoingLocked();
    void dropOutgoingLocked();
    void startWrite();
    bool takeBatchLocked();
    bool writeNowLocked();
    void continueWrite(std::size_t offset);
    void doSendData();
    void handleSendData(const boost::system::error_code& ec, std::size_t bytes);
    void sendHeartbeat();
    void onSilence(std::int64_t limitMs);
    void flowStatsPass();
    void reportConnected();
    void reportDisconnected(const boost::system::error_code& ec);
    bool markStopping();

    const NetConnectionSettings m_settings;
    // The log lines of the settings' flavour, chosen once.
    const NetLogTexts* m_log;
    std::shared_ptr<NetBufferPool> m_pool;
    // Taken at start, before the connection counts as connected; given back at the end.
    std::unique_ptr<NetBuffers> m_buffers;
    std::atomic<int> m_state;
    std::atomic<bool> m_connected;
    // Waiting and sending buffers, at most one write in flight; under m_mutex.
    std::unique_ptr<SendQueue> m_queue;
    // Packages sent after start() returned and before the strand ran it (and onConnected
    // sent its own): queued once it has. Under m_mutex.
    std::vector<unsigned char> m_early;
    bool m_startDone = false;
    // When the last package was written directly by its sender (steady clock, ns).
    std::int64_t m_lastDirectWriteNs = 0;
    // A whole package came out of the current read: only that counts as received.
    bool m_packageTaken = false;
    // Heartbeat and time-out checks, their intervals and the send and receive stamps.
    std::unique_ptr<HeartbeatCycle> m_cycle;
    std::map<std::int32_t, FlowStat> m_recvStats;
    std::map<std::int32_t, FlowStat> m_sendStats;
    double m_lastRecvTotal;
    double m_lastSendTotal;
    std::int64_t m_sendStartTime;
    std::atomic<int> m_forcedCompress;
    std::string m_localAddress;
    std::string m_peerAddress;
    // Received packages waiting for their turn (on the strand): once one is decompressed
    // aside, every later one waits behind it so the owner sees the wire's order.
    std::deque<std::shared_ptr<Held>> m_held;
    std::int64_t m_heldBytes = 0;
    bool m_readPaused = false;
    // The stream ended while packages were held; the loss is reported after them.
    bool m_endPending = false;
    boost::system::error_code m_endError;
    std::atomic<bool> m_readHeld{false};
    // A deliverHeld is queued on the strand and has not begun yet.
    std::atomic<bool> m_deliverPosted{false};
    std::shared_ptr<DecompressGate> m_gate;
    // Spaces of held and decompressed bodies, reused package after package.
    std::shared_ptr<BodyStore> m_bodies;
    // Packages being compressed aside and those sent after them, in the order they were sent;
    // each goes to the queue once it and all before it are done. Under m_mutex, as are the
    // bytes they hold (counted against the queue limit) and how many are with the workers.
    std::deque<std::shared_ptr<Outgoing>> m_outgoing;
    std::int64_t m_outgoingBytes = 0;
    int m_compressingAside = 0;
    // Spaces of bodies to compress aside and of their packages.
    std::shared_ptr<BodyStore> m_sendSpaces;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
