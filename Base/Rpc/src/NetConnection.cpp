#include <QV/Base/Rpc/NetConnection.h>

#include "DecompressPool.h"
#include "HeartbeatCycle.h"
#include "NetBuffers.h"
#include "NetClock.h"
#include "NetLogTexts.h"
#include "NetUtil.h"
#include "SendQueue.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/NetManager.h>

#include <boost/asio/error.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace QV {
namespace Base {
namespace Rpc {

using boost::asio::ip::tcp;
using namespace boost::placeholders;

namespace {
const char* const kLogger = NetUtil::kLogger;

// A read or write that the connection's own close ended (its owner's stop or close, or a loss
// already reported) is no new loss of the link: below the warnings that report one.
void logEndedByClose(const char* what, const std::string& local, const std::string& peer,
                     const boost::system::error_code& ec)
{
    QV_LOG_DEBUG(kLogger, "%s ended by the connection's close (from %s to %s), error:%d, msg:%s", what, local.c_str(),
                 peer.c_str(), ec.value(), ec.message().c_str());
}

std::int32_t statKey(const void* body, unsigned len)
{
    unsigned char b[4] = {0, 0, 0, 0};
    std::memcpy(b, body, len < 4 ? len : 4);
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                                     (std::uint32_t(b[3]) << 24));
}

// One compressed package of `plainLen` bytes before and `packageLen` bytes on the wire (header
// included) counted under its message's key.
void countFlow(std::map<std::int32_t, FlowStat>& stats, const void* plain, unsigned plainLen, double packageLen)
{
    const std::int32_t key = statKey(plain, plainLen);
    FlowStat& s = stats[key];
    s.msgID = key;
    s.cnt += 1;
    s.preLen += plainLen;
    s.len += packageLen;
}

// Room for a body of `len` bytes compressed with `type`: the method's worst case, and at least
// the body with the compressor's reserve; 0 when the method cannot take the body.
int compressRoom(Common::COMPRESS_TYPE type, int len)
{
    const int worst = Common::Compressor::maxCompressedLength(type, len);
    if (worst <= 0) return 0;
    return worst > len + Common::Compressor::kCompressReserve ? worst : len + Common::Compressor::kCompressReserve;
}

// `body` compressed into `out` (`room` bytes, from compressRoom): its size, or -1 when it is
// to go uncompressed (no room, or the method fails or does not fit).
int compressBody(Common::Compressor& compressor, Common::COMPRESS_TYPE type, const void* body, int len,
                 unsigned char* out, int room)
{
    if (room <= 0) return -1;
    const int packed = compressor.compress(type, body, len, out, room);
    return packed >= 1 && packed <= room ? packed : -1;
}

NetLogTexts::Ends endsOf(const NetConnection& c)
{
    return NetLogTexts::Ends{c.localAddress(), c.peerAddress()};
}

// The compression work areas and output space of a sending thread, kept for its life. The
// space is from the C heap: a large package in it becomes the send queue's waiting buffer
// (the space then holds the one the queue gave back).
struct SendScratch {
    // A larger output space is given back after its package.
    static constexpr std::size_t kKeptSize = 4u << 20;

    SendScratch() = default;
    SendScratch(const SendScratch&) = delete;
    SendScratch& operator=(const SendScratch&) = delete;
    ~SendScratch() { release(); }

    // Room for n bytes, the old content dropped; false when it cannot be had.
    bool reserve(std::size_t n)
    {
        if (packedSize >= n) return true;
        release();
        packed = static_cast<unsigned char*>(std::malloc(n));
        if (!packed) return false;
        packedSize = n;
        return true;
    }
    void release()
    {
        std::free(packed);
        packed = nullptr;
        packedSize = 0;
    }

    Common::Compressor compressor;
    unsigned char* packed = nullptr;
    std::size_t packedSize = 0;
};

// Compressed packages from this size on leave the sender's space for the queue as they are;
// smaller ones are copied, which costs them little.
constexpr int kHandOverFrom = 16 * 1024;

SendScratch& sendScratch()
{
    static thread_local SendScratch scratch;
    return scratch;
}

// One bad package (or a consumer that throws) costs that package only.
template <class Work>
void guarded(const NetPackageHeader& header, const std::string& peer, Work&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "package(type %d, id %u, from %s) dropped, its consumer raised: %s", header.type,
                     header.id, peer.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR(kLogger, "package(type %d, id %u, from %s) dropped, its consumer raised an unknown exception",
                     header.type, header.id, peer.c_str());
    }
}

// A decompressing thread's work areas, kept for its life.
Common::Compressor& unpackingCompressor()
{
    static thread_local Common::Compressor compressor;
    return compressor;
}

// Bodies of one connection compressed by the workers at once; the sender compresses the
// next one itself meanwhile.
constexpr int kCompressAsideMax = 3;

// Larger batches go out from the I/O thread: their system call would take the sending
// thread's time from compressing the next package.
constexpr int kDirectWriteMax = 16 * 1024;

// Direct writes closer together than this are a burst (pipelined requests, a stream).
constexpr std::int64_t kBurstGapNs = 10 * 1000;

const boost::system::error_code& badLengthError()
{
    static const boost::system::error_code ec(EBADMSG, boost::system::system_category());
    return ec;
}
} // namespace

// One received package waiting for its turn. A body decompressed aside is written by one
// worker thread and read on the strand only once `result` says it is done.
struct NetConnection::Held {
    static constexpr int kWaiting = -2;

    ~Held()
    {
        if (!store) return;
        store->give(std::move(body));
        store->give(std::move(plain));
    }

    NetPackageHeader header;
    std::shared_ptr<BodyStore> store;
    BodyStore::Space body;
    unsigned int len = 0;
    // Decompressed by a worker into `plain` (declared bytes); otherwise unpacked on the
    // strand when its turn comes, as a package that arrives with nothing held.
    bool aside = false;
    int declared = 0;
    BodyStore::Space plain;
    // Bytes produced, -1 on failure, kWaiting until the worker is done.
    std::atomic<int> result{kWaiting};
    // The connection closed: a task not yet begun skips the work.
    std::atomic<bool> dropped{false};
    std::int64_t weight = 0;
};

// A package on its way to the send queue: its body compressed by a worker (`plain` until
// then), or a package sent while an earlier one still was, waiting behind it. `bytes` holds
// the header and body that go to the queue; `ready` and `dropped` change under the
// connection's send mutex.
struct NetConnection::Outgoing {
    ~Outgoing()
    {
        store->give(std::move(plain));
        store->give(std::move(bytes));
    }

    std::shared_ptr<BodyStore> store;
    NetPackageHeader header;
    BodyStore::Space plain;
    int plainLen = 0;
    BodyStore::Space bytes;
    int size = 0;
    bool ready = false;
    bool dropped = false;
    // Compressed by a worker (or sent as it is, as the sender would when the method fails):
    // counted in the send statistics once it is queued.
    bool aside = false;
    std::int64_t weight = 0;
};

NetConnection::NetConnection(StrandPtr strand, boost::shared_ptr<NetSocket> socket, const NetConnectionSettings& settings)
    : m_socket(std::move(socket))
    , m_strand(std::move(strand))
    , m_settings(settings)
    , m_log(&NetLogTexts::of(m_settings.logTexts))
    , m_cycle(new HeartbeatCycle(m_settings.timeSource, m_strand->context(), m_strand,
                                 HeartbeatCycle::Rules{m_settings.heartbeatOnlyWhenIdle, m_settings.timeoutFactor,
                                                       m_settings.timeoutFactor <= 1}))
    , m_gate(DecompressPool::gateOf(m_strand->context()))
    , m_bodies(std::make_shared<BodyStore>())
    , m_sendSpaces(std::make_shared<BodyStore>(8))
{
    init();
    m_log->constructed(this);
}

NetConnection::~NetConnection()
{
    m_log->destroyed(this, endsOf(*this));
    // A task still waiting in the pool keeps its package alive, not the connection.
    for (const auto& held : m_held) held->dropped = true;
    if (m_socket) {
        boost::system::error_code ec;
        m_socket->cancel(ec);
        m_socket->close(ec);
    }
    if (m_pool) m_pool->give(std::move(m_buffers));
}

void NetConnection::init()
{
    m_state = IDLE;
    m_connected = false;
    m_queue.reset(new SendQueue());
    m_cycle->storeIntervals(m_settings.heartbeatInterval, m_settings.timeoutInterval);
    m_sendStartTime = 0;
    m_lastRecvTotal = 0.0;
    m_lastSendTotal = 0.0;
    m_forcedCompress = 0;
}

// ---- lifecycle -------------------------------------------------------------------------

int NetConnection::start()
{
    int expected = IDLE;
    if (!m_state.compare_exchange_strong(expected, STARTING)) return 0;
    // The socket is touched on the strand only, where a close may also run.
    boost::asio::dispatch(*m_strand, boost::bind(&NetConnection::doStart, shared_from_this()));
    return 0;
}

void NetConnection::doStart()
{
    // Stopped (or restarted) before this ran: the close queued behind it ends the socket.
    if (m_state.load() != STARTING) return;
    // The address texts are written before the connection counts as connected, so a sender
    // that logs them never reads them while they change.
    readAddresses();
    if (!m_buffers) {
        try {
            m_buffers = m_pool ? m_pool->take() : std::unique_ptr<NetBuffers>(new NetBuffers());
        } catch (...) {
            QV_LOG_ERROR(kLogger, "no memory for the buffers of a connection (from %s to %s)", m_localAddress.c_str(),
                         m_peerAddress.c_str());
            m_state = IDLE;
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            m_early.clear();
            return;
        }
    }
    if (m_settings.intervalsAtStart) m_cycle->storeIntervals(m_settings.heartbeatInterval, m_settings.timeoutInterval);
    NetConnection* const me = this;
    HeartbeatCycle::Events events;
    events.heartbeat = [me] { me->sendHeartbeat(); };
    events.silent = [me](std::int64_t, std::int64_t limitMs) { me->onSilence(limitMs); };
    if (m_settings.flowStats) events.quietCheck = [me] { me->flowStatsPass(); };
    m_cycle->setEvents(boost::weak_ptr<void>(shared_from_this()), std::move(events));
    m_connected = true;
    reportConnected();
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        flushEarlyLocked();
    }
    m_cycle->start();
    recvData();
    int expected = STARTING;
    m_state.compare_exchange_strong(expected, RUNNING);
}

void NetConnection::abort(const boost::function<void()>& done)
{
    auto self = shared_from_this();
    boost::asio::post(*m_strand, [self, done] {
        // Idle: a connect may be in flight, which the close ends with operation_aborted.
        if (self->m_state.load() == IDLE || self->markStopping()) self->doClose(true);
        if (done) done();
    });
}

bool NetConnection::markStopping()
{
    int s = m_state.load();
    while (s == STARTING || s == RUNNING) {
        if (m_state.compare_exchange_weak(s, STOPPING)) return true;
    }
    return false;
}

int NetConnection::stop()
{
    if (!markStopping()) return -1;
    close();
    return 0;
}

int NetConnection::restart()
{
    int s = m_state.load();
    while (s == STARTING || s == RUNNING) {
        if (m_state.compare_exchange_weak(s, RESTARTING)) {
            close();
            return 0;
        }
    }
    return -1;
}

void NetConnection::close()
{
    boost::asio::post(*m_strand, boost::bind(&NetConnection::doClose, shared_from_this(), true));
}

void NetConnection::doClose(bool requested)
{
    boost::system::error_code ec;
    m_cycle->stop();
    m_connected = false;
    // The shutdown wakes a sender blocked in a write under the send mutex; the socket is
    // closed under that mutex, as senders write to it directly from their own threads.
    if (m_socket) m_socket->shutdown(boost::asio::socket_base::shutdown_both, ec);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_socket) {
            m_socket->cancel(ec);
            m_socket->close(ec);
        }
        m_queue->clear();
        std::vector<unsigned char>().swap(m_early);
        dropOutgoingLocked();
    }
    // Packages still held when the owner stops the connection are dropped: nothing reaches
    // the owner after its stop. A loss (peer closed, error) only closes once they are out.
    dropHeld();
    if (m_state.exchange(IDLE) == RESTARTING && requested) reportDisconnected(boost::asio::error::connection_aborted);
}

void NetConnection::handleConnectionError(const boost::system::error_code& ec)
{
    if (m_connected.load() && !m_held.empty() && delivering()) {
        // What was read before the loss reaches the owner first, as when nothing is held;
        // reading ends here and the first loss is reported after the held packages.
        if (!m_endPending) {
            m_endPending = true;
            m_endError = ec;
            m_readHeld = true;
        }
        return;
    }
    const bool connected = m_connected.load();
    m_log->connectionError(endsOf(*this), connected, ec);
    if (!connected) return;
    // The owner's stop came first: its close stays silent.
    const bool stopped = m_state.load() == STOPPING;
    doClose(false);
    if (!stopped) reportDisconnected(ec);
}

void NetConnection::postConnectionError(const boost::system::error_code& ec)
{
    boost::asio::post(*m_strand, boost::bind(&NetConnection::handleConnectionError, shared_from_this(), ec));
}

void NetConnection::reportConnected()
{
    try {
        onConnected();
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "onConnected(from %s to %s) raised: %s", m_localAddress.c_str(), m_peerAddress.c_str(),
                     e.what());
    } catch (...) {
        QV_LOG_ERROR(kLogger, "onConnected(from %s to %s) raised an unknown exception", m_localAddress.c_str(),
                     m_peerAddress.c_str());
    }
}

void NetConnection::reportDisconnected(const boost::system::error_code& ec)
{
    try {
        onDisconnected(ec);
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "onDisconnected(from %s to %s) raised: %s", m_localAddress.c_str(),
                     m_peerAddress.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR(kLogger, "onDisconnected(from %s to %s) raised an unknown exception", m_localAddress.c_str(),
                     m_peerAddress.c_str());
    }
}

void NetConnection::readAddresses()
{
    NetUtil::noDelay(m_socket.get());
    boost::system::error_code ec;
    if (!NetUtil::endpointOf(m_socket.get(), true, m_peerAddress, ec)) m_log->endpointFailed(true, ec);
    if (!NetUtil::endpointOf(m_socket.get(), false, m_localAddress, ec)) m_log->endpointFailed(false, ec);
}

void NetConnection::onConnected()
{
    m_log->connected(endsOf(*this), this);
    if (auto manager = m_manager.lock()) manager->onConnected(shared_from_this());
}

void NetConnection::onDisconnected(const boost::system::error_code& ec)
{
    m_log->disconnected(endsOf(*this), ec);
    if (auto manager = m_manager.lock()) {
        auto self = shared_from_this();
        manager->removeConnection(self);
        manager->onDisconnected(ec, self);
    }
}

void NetConnection::onRealPackageReceived(const NetPackageHeader&, const void*, unsigned int)
{
}

// ---- accessors --------------------------------------------------------------------------

void NetConnection::setNetManager(boost::shared_ptr<NetManager> manager)
{
    m_manager = manager;
}

tcp::socket& NetConnection::getSocket()
{
    return m_socket->socket();
}

boost::shared_ptr<NetSocket> NetConnection::getSocketPtr()
{
    return m_socket;
}

void NetConnection::async_connect(const std::string& host, int port, const ConnectHandler& handler)
{
    if (!m_socket) {
        reportDisconnected(boost::asio::error::operation_aborted);
        return;
    }
    // On the strand, like every other use of the socket, so a close cannot run beside it.
    auto self = shared_from_this();
    boost::asio::dispatch(*m_strand, [self, host, port, handler] { self->m_socket->async_connect(host, port, handler); });
}

void NetConnection::connect(const std::string& host, int port, boost::system::error_code& ec)
{
    if (!m_socket) {
        ec = boost::asio::error::operation_aborted;
        return;
    }
    m_socket->connect(host, port, ec);
}

std::map<std::int32_t, FlowStat> NetConnection::recvStats()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_recvStats;
}

std::map<std::int32_t, FlowStat> NetConnection::sendStats()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_sendStats;
}

int NetConnection::waitingCapacity()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_queue->waitingCapacity();
}

bool NetConnection::isSending()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_queue->isSending() || !m_outgoing.empty();
}

// ---- receiving ---------------------------------------------------------------------------

void NetConnection::recvData()
{
    if (!m_connected) return;
    try {
        if (!m_socket) throw std::runtime_error("no socket");
        m_socket->async_read_some(
            m_buffers->recv(), NetBuffers::kRecvSize,
            m_strand->wrap(boost::bind(&NetConnection::handleRecvData, shared_from_this(), _1, _2)));
    } catch (...) {
        m_log->readNotStarted(endsOf(*this));
        postConnectionError(boost::asio::error::network_down);
    }
}

void NetConnection::handleRecvData(const boost::system::error_code& ec, std::size_t bytes)
{
    if (ec) {
        // The connection closed itself first (its owner's stop or close, or a loss already
        // reported): the read it cancelled is no new loss of the link.
        if (!m_connected.load()) {
            logEndedByClose("read", m_localAddress, m_peerAddress, ec);
            return;
        }
        m_log->readFailed(endsOf(*this), ec);
        handleConnectionError(ec);
        return;
    }
    if (!m_connected || m_endPending) return;
    m_packageTaken = false;
    if (bytes > 0) {
        try {
            onDataReceived(m_buffers->recv(), static_cast<unsigned int>(bytes));
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kLogger, "Handle recv data error: %s", e.what());
        } catch (...) {
            QV_LOG_ERROR(kLogger, "Handle recv data error: unknown error");
        }
    }
    // Bytes of a package that never completes (a length that lies) do not keep the link up.
    if (m_packageTaken) m_cycle->received();
    if (m_endPending) return;
    if (m_heldBytes > m_settings.heldLimit) {
        // Resumed once delivery has brought the held bytes down to the limit.
        m_readPaused = true;
        m_readHeld = true;
        return;
    }
    recvData();
}

bool NetConnection::delivering() const
{
    const int s = m_state.load();
    return m_connected.load() && (s == STARTING || s == RUNNING);
}

void NetConnection::guardedUnpack(const NetPackageHeader& header, const void* body, unsigned int len)
{
    guarded(header, m_peerAddress, [&] { onPackageReceived(header, body, len); });
}

void NetConnection::deliver(const NetPackageHeader& header, const void* body, unsigned int len)
{
    m_packageTaken = true;
    if (header.type == NetPackageHeader::HEARTBEAT) {
        m_log->heartbeatReceived(endsOf(*this), header.id);
        return;
    }
    if (len == 0 || !body) return;
    const int c = header.compressType();
    if (m_settings.followPeerCompression && c == 6 && m_forcedCompress.load() != 6) m_forcedCompress = 6;
    // Small bodies (calls, orders) unpack right here while nothing waits ahead of them: a
    // hand-over to another thread would cost them more than the work.
    const bool aside = c != 0 && m_settings.decompressAsideFrom != 0 && len >= m_settings.decompressAsideFrom;
    if (!aside && m_held.empty()) {
        guardedUnpack(header, body, len);
        return;
    }
    try {
        hold(header, body, len, aside);
    } catch (...) {
        m_log->decompressFailed(endsOf(*this), c, static_cast<int>(len));
    }
}

void NetConnection::hold(const NetPackageHeader& header, const void* body, unsigned int len, bool aside)
{
    auto held = std::make_shared<Held>();
    held->header = header;
    held->len = len;
    held->weight = len;
    const int c = header.compressType();
    if (aside) {
        // Believed only as far as the body can produce it, before anything is sized by it.
        const int declared =
            c <= 6 ? Common::Compressor::plausibleLength(static_cast<Common::COMPRESS_TYPE>(c), body, static_cast<int>(len))
                   : -1;
        if (declared <= 0 || std::uint32_t(declared) > m_settings.maxDecompressedLength) {
            m_log->decompressFailed(endsOf(*this), c, static_cast<int>(len));
            return;
        }
        held->aside = true;
        held->declared = declared;
        held->weight += declared;
    }
    held->store = m_bodies;
    held->body = m_bodies->take(len);
    if (!held->body.get()) throw std::bad_alloc();
    std::memcpy(held->body.get(), body, len);
    m_held.push_back(held);
    m_heldBytes += held->weight;
    if (!aside) return;

    boost::weak_ptr<NetConnection> weak = shared_from_this();
    std::shared_ptr<DecompressGate> gate = m_gate;
    auto task = [held, weak, gate] {
        if (held->dropped.load(std::memory_order_relaxed)) return;
        int n = -1;
        held->plain = held->store->take(std::size_t(held->declared));
        if (held->plain.get()) {
            n = unpackingCompressor().decompress(static_cast<Common::COMPRESS_TYPE>(held->header.compressType()),
                                                 held->body.get(), static_cast<int>(held->len), held->plain.get(),
                                                 held->declared);
        }
        held->result.store(n == held->declared ? n : -1, std::memory_order_release);
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (!gate->open) return;
        boost::shared_ptr<NetConnection> self = weak.lock();
        // One hand-over serves every package finished before the strand gets to it.
        if (self && !self->m_deliverPosted.exchange(true))
            boost::asio::post(*self->m_strand, boost::bind(&NetConnection::deliverHeld, self));
        // Let go while the context cannot end: if this was the last owner, the destructor
        // runs here and not after the context is gone.
        self.reset();
    };
    if (m_settings.decompressRunner)
        m_settings.decompressRunner(std::move(task));
    else
        DecompressPool::shared().submit(std::move(task));
}

void NetConnection::deliverHeld()
{
    // Cleared before the results are read: a worker that finishes after this posts again.
    m_deliverPosted.store(false);
    bool delivered = false;
    while (!m_held.empty()) {
        const std::shared_ptr<Held> held = m_held.front();
        const int result = held->aside ? held->result.load(std::memory_order_acquire) : 0;
        if (result == Held::kWaiting) break;
        m_held.pop_front();
        m_heldBytes -= held->weight;
        if (!delivering()) continue;
        delivered = true;
        if (!held->aside) {
            guardedUnpack(held->header, held->body.get(), held->len);
        } else if (result < 0) {
            m_log->decompressFailed(endsOf(*this), held->header.compressType(), static_cast<int>(held->len));
        } else {
            guarded(held->header, m_peerAddress,
                    [&] { handOut(held->header, held->plain.get(), static_cast<unsigned int>(result), held->len); });
        }
    }
    if (m_held.empty() && m_endPending) {
        m_endPending = false;
        m_readHeld = false;
        handleConnectionError(m_endError);
        return;
    }
    // While reading waits, delivery stands for the traffic the peer is not blamed for.
    if (delivered && (m_readPaused || m_endPending)) m_cycle->received();
    if (m_readPaused && m_heldBytes <= m_settings.heldLimit && reading()) {
        // First what the last read brought beyond the limit, then the socket again.
        takeBuffered();
        if (m_heldBytes <= m_settings.heldLimit && reading()) {
            m_readPaused = false;
            m_readHeld = false;
            recvData();
        }
    }
}

void NetConnection::dropHeld()
{
    for (const auto& held : m_held) held->dropped = true;
    m_held.clear();
    m_heldBytes = 0;
    m_readPaused = false;
    m_endPending = false;
    m_readHeld = false;
}

void NetConnection::onDataReceived(void* data, unsigned int len)
{
    if (!m_buffers) return;
    NetPackageParser& parser = m_buffers->parser();
    NetPackageHeader header;
    unsigned char* body = nullptr;
    unsigned bodyLen = 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // A package begun in an earlier read is completed with just the bytes it lacks; whole
    // packages after it are handed out in place, and only a partial tail is buffered.
    while (len > 0 && taking() && !parser.empty()) {
        const std::uint32_t need = parser.bytesToComplete();
        const unsigned n = need < len ? need : len;
        parser.feedData(bytes, n);
        bytes += n;
        len -= n;
        while (taking() && parser.nextPackage(header, body, bodyLen)) deliver(header, body, bodyLen);
        if (parser.lengthError()) break;
    }
    if (parser.empty()) {
        std::uint32_t total = 0;
        while (len > 0 && taking() && NetPackageParser::peek(bytes, len, total) == 1) {
            header.decode(bytes, 0);
            const unsigned n = total - NetPackageHeader::kSize;
            deliver(header, n ? bytes + NetPackageHeader::kSize : nullptr, n);
            bytes += total;
            len -= total;
        }
    }
    // Over the held limit the rest waits in the parser, in order, until delivery resumes it.
    if (len > 0 && !parser.lengthError()) parser.feedData(bytes, len);
    takeBuffered();
}

void NetConnection::takeBuffered()
{
    if (!m_buffers) return;
    NetPackageParser& parser = m_buffers->parser();
    NetPackageHeader header;
    unsigned char* body = nullptr;
    unsigned bodyLen = 0;
    while (taking() && parser.nextPackage(header, body, bodyLen)) deliver(header, body, bodyLen);
    if (parser.lengthError()) {
        // The stream is out of step: whatever follows cannot be framed reliably.
        m_log->badLength(endsOf(*this), parser.badLength());
        parser.reset();
        handleConnectionError(badLengthError());
    }
}

void NetConnection::onPackageReceived(const NetPackageHeader& header, const void* body, unsigned int len)
{
    const int c = header.compressType();
    const void* payload = body;
    unsigned int payloadLen = len;
    if (c != 0) {
        // The declared length leads the body; it sizes nothing before the body's own bytes
        // show they can produce it, and the space is not cleared before it is written.
        bool ok = false;
        if (c <= 6 && m_buffers) {
            const auto type = static_cast<Common::COMPRESS_TYPE>(c);
            const int declared = Common::Compressor::plausibleLength(type, body, static_cast<int>(len));
            if (declared > 0 && std::uint32_t(declared) <= m_settings.maxDecompressedLength) {
                unsigned char* out = m_buffers->plain(static_cast<std::size_t>(declared));
                const int n = out ? m_buffers->compressor().decompress(type, body, static_cast<int>(len), out, declared)
                                  : -1;
                ok = n == declared;
                if (ok) {
                    payload = out;
                    payloadLen = static_cast<unsigned int>(n);
                }
            }
        }
        if (!ok) {
            m_log->decompressFailed(endsOf(*this), c, static_cast<int>(len));
            return;
        }
    }
    handOut(header, payload, payloadLen, len);
    if (c != 0) m_buffers->releaseLargePlain();
}

void NetConnection::handOut(const NetPackageHeader& header, const void* payload, unsigned int payloadLen,
                            unsigned int len)
{
    if (header.compressType() != 0) {
        if (m_settings.flowStats) {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            countFlow(m_recvStats, payload, payloadLen, double(len) + NetPackageHeader::kSize);
        }
    }
    onRealPackageReceived(header, payload, payloadLen);
    if (auto manager = m_manager.lock()) manager->onPackage(payload, payloadLen, shared_from_this());
}

// ---- sending -----------------------------------------------------------------------------

bool NetConnection::sendPackage(const void* body, int len, Common::COMPRESS_TYPE compress)
{
    return sendPackage(NetPackageHeader(0, 0, static_cast<std::uint8_t>(compress)), body, len);
}

bool NetConnection::sendPackage(const void* body, int len, unsigned int id, unsigned char type,
                                Common::COMPRESS_TYPE compress)
{
    return sendPackage(NetPackageHeader(type, id, static_cast<std::uint8_t>(compress)), body, len);
}

bool NetConnection::sendPackage(const NetPackageHeader& header, const void* body, int len)
{
    if (!takesSends()) return false;
    NetPackageHeader h = header;
    if (m_settings.followPeerCompression && m_forcedCompress.load() == 6)
        h.flags = static_cast<std::uint8_t>((h.flags & ~0x1C) | 0x18);
    unsigned char head[NetPackageHeader::kSize];
    if (!body || len <= 0) {
        h.length = NetPackageHeader::kSize;
        h.encode(head, 0);
        return sendDataAsync(head, NetPackageHeader::kSize);
    }
    try {
        // Compressed before the send mutex is taken: the I/O thread takes that mutex for every
        // write, and compression held under it would never overlap sending. Every method
        // compresses each block on its own, so any thread's work areas give the same bytes.
        const int c = h.compressType();
        if (c != 0 && m_settings.compressAsideFrom != 0 && std::uint32_t(len) >= m_settings.compressAsideFrom) {
            const int aside = sendAside(h, body, len);
            if (aside != 0) return aside > 0;
        }
        const void* out = body;
        int n = len;
        SendScratch* scratch = nullptr;
        if (c != 0) {
            scratch = &sendScratch();
            const auto type = static_cast<Common::COMPRESS_TYPE>(c);
            const int room = compressRoom(type, len);
            // The body is compressed behind room for the header, so the whole package lies
            // in the space.
            if (room > 0 && !scratch->reserve(std::size_t(room) + NetPackageHeader::kSize)) throw std::bad_alloc();
            const int packed =
                room > 0 ? compressBody(scratch->compressor, type, body, len, scratch->packed + NetPackageHeader::kSize, room)
                         : -1;
            if (packed > 0) {
                out = scratch->packed + NetPackageHeader::kSize;
                n = packed;
            } else {
                h.flags &= 0xE3;
            }
        }
        if (std::int64_t(n) + NetPackageHeader::kSize > INT32_MAX) return false;
        h.length = static_cast<std::uint32_t>(n + NetPackageHeader::kSize);
        h.encode(head, 0);
        bool queued;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (c != 0 && m_settings.flowStats)
                countFlow(m_sendStats, body, static_cast<unsigned>(len), double(n) + NetPackageHeader::kSize);
            if (out != body && n >= kHandOverFrom) {
                unsigned char* const whole = scratch->packed;
                h.encode(whole, 0);
                queued = appendLocked(whole, n + NetPackageHeader::kSize, nullptr, 0, &scratch->packed,
                                      &scratch->packedSize);
            } else {
                queued = appendLocked(head, NetPackageHeader::kSize, out, n);
            }
        }
        if (scratch && scratch->packedSize > SendScratch::kKeptSize) scratch->release();
        return queued;
    } catch (...) {
        postConnectionError(boost::asio::error::network_down);
        return false;
    }
}

bool NetConnection::sendData(void* data, int len, bool async)
{
    return async ? sendDataAsync(data, len) : sendDataSync(data, len);
}

bool NetConnection::sendDataSync(void* data, int len)
{
    if (!takesSends()) return false;
    if (!data || len <= 0) return true;
    try {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Under the mutex a close cannot run beside the write; one that came first ends it.
        if (!takesSends()) return false;
        if (!m_socket) throw std::runtime_error("no socket");
        m_socket->write(data, static_cast<std::size_t>(len));
        m_cycle->sent();
        return true;
    } catch (...) {
        postConnectionError(boost::asio::error::network_down);
        return false;
    }
}

bool NetConnection::sendDataAsync(const void* data, int len)
{
    if (!takesSends()) return false;
    if (!data || len <= 0) return true;
    try {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return appendLocked(data, len, nullptr, 0);
    } catch (...) {
        postConnectionError(boost::asio::error::network_down);
        return false;
    }
}

bool NetConnection::appendLocked(const void* head, int headLen, const void* body, int bodyLen, unsigned char** owned,
                                 std::size_t* ownedSize)
{
    // Until the strand has run the start, only onConnected (on the strand, connected by
    // then) queues directly; everyone else's packages wait behind it, in their order.
    if (!m_startDone && !(m_connected.load() && m_strand->running_in_this_thread())) {
        // Checked under the mutex: a stop sets its state before its close empties m_early.
        if (m_state.load() != STARTING) return false;
        const std::size_t total = std::size_t(headLen) + std::size_t(bodyLen > 0 ? bodyLen : 0);
        if (std::int64_t(m_early.size() + total) > m_settings.queueLimit) return false;
        const unsigned char* h = static_cast<const unsigned char*>(head);
        m_early.insert(m_early.end(), h, h + headLen);
        if (body && bodyLen > 0) {
            const unsigned char* b = static_cast<const unsigned char*>(body);
            m_early.insert(m_early.end(), b, b + bodyLen);
        }
        return true;
    }
    // Checked again under the mutex: a close empties the queue under it.
    if (!m_connected) return false;
    if (!m_outgoing.empty()) {
        // Behind a package still being compressed: it waits for its turn in a space of its own.
        const std::int64_t total = std::int64_t(headLen) + (bodyLen > 0 ? bodyLen : 0);
        const std::int64_t need = std::int64_t(m_queue->waitingLen()) + m_outgoingBytes + total;
        if (need > m_settings.queueLimit || total > INT32_MAX) {
            SendQueue::Appended r;
            r.status = SendQueue::OVER_LIMIT;
            r.capacity = m_queue->waitingCapacity();
            r.length = m_queue->waitingLen();
            r.wasSending = m_queue->isSending();
            r.need = need;
            m_queue->dropWaiting();
            dropOutgoingLocked();
            m_log->queueOverLimit(endsOf(*this), r, m_settings.queueLimit);
            postConnectionError(boost::asio::error::no_buffer_space);
            return false;
        }
        auto entry = std::make_shared<Outgoing>();
        entry->store = m_sendSpaces;
        entry->bytes = m_sendSpaces->take(static_cast<std::size_t>(total));
        if (!entry->bytes.get()) {
            SendQueue::Appended r;
            r.status = SendQueue::NO_MEMORY;
            r.capacity = m_queue->waitingCapacity();
            r.length = m_queue->waitingLen();
            r.need = need;
            m_log->queueNoMemory(endsOf(*this), r);
            postConnectionError(boost::asio::error::no_buffer_space);
            return false;
        }
        std::memcpy(entry->bytes.get(), head, static_cast<std::size_t>(headLen));
        if (body && bodyLen > 0) std::memcpy(entry->bytes.get() + headLen, body, static_cast<std::size_t>(bodyLen));
        entry->size = static_cast<int>(total);
        entry->weight = total;
        entry->ready = true;
        m_outgoing.push_back(std::move(entry));
        m_outgoingBytes += total;
        return true;
    }
    return appendToQueueLocked(head, headLen, body, bodyLen, owned, ownedSize);
}

bool NetConnection::appendToQueueLocked(const void* head, int headLen, const void* body, int bodyLen,
                                        unsigned char** owned, std::size_t* ownedSize)
{
    SendQueue::Appended r;
    bool adopted = false;
    if (owned && *owned == head && bodyLen <= 0 && *ownedSize <= std::size_t(INT32_MAX)) {
        int capacity = static_cast<int>(*ownedSize);
        adopted = m_queue->adopt(*owned, capacity, headLen, m_settings.queueLimit, r);
        if (adopted) *ownedSize = *owned ? static_cast<std::size_t>(capacity) : 0;
    }
    if (!adopted) r = m_queue->append(head, headLen, body, bodyLen, m_settings.queueLimit);
    if (r.status == SendQueue::OVER_LIMIT) {
        m_log->queueOverLimit(endsOf(*this), r, m_settings.queueLimit);
        postConnectionError(boost::asio::error::no_buffer_space);
        return false;
    }
    if (r.grew) m_log->queueGrew(endsOf(*this), r);
    if (r.status == SendQueue::NO_MEMORY) {
        // The old buffer and what it holds stay; the connection cannot go on in order.
        m_log->queueNoMemory(endsOf(*this), r);
        postConnectionError(boost::asio::error::no_buffer_space);
        return false;
    }
    // No write in flight: this thread writes what it can at once, saving the hand-over to an
    // I/O thread; what the socket does not take goes out from the strand.
    if (r.startWrite && (m_queue->waitingLen() > kDirectWriteMax || !writeNowLocked()))
        boost::asio::post(*m_strand, boost::bind(&NetConnection::startWrite, shared_from_this()));
    return true;
}

int NetConnection::sendAside(const NetPackageHeader& header, const void* body, int len)
{
    // Before the start is done (early packages) and beyond a few at once the sender
    // compresses the body itself; a package over the limit meets it there too.
    const std::int64_t weight = std::int64_t(len) + NetPackageHeader::kSize;
    const auto takes = [&] {
        return m_startDone && m_connected.load() && m_compressingAside < kCompressAsideMax &&
               std::int64_t(m_queue->waitingLen()) + m_outgoingBytes + weight <= m_settings.queueLimit;
    };
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!takes()) return 0;
    }
    // Copied outside the mutex, which the I/O thread takes for every write.
    auto entry = std::make_shared<Outgoing>();
    entry->store = m_sendSpaces;
    entry->header = header;
    entry->aside = true;
    entry->plain = m_sendSpaces->take(static_cast<std::size_t>(len));
    if (!entry->plain.get()) return 0;
    std::memcpy(entry->plain.get(), body, static_cast<std::size_t>(len));
    entry->plainLen = len;
    entry->weight = weight;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!takes()) return 0;
        ++m_compressingAside;
        m_outgoing.push_back(entry);
        m_outgoingBytes += weight;
    }

    boost::weak_ptr<NetConnection> weak = shared_from_this();
    std::shared_ptr<DecompressGate> gate = m_gate;
    auto task = [entry, weak, gate] {
        // The header, then the body as the sender would have compressed it (uncompressed when
        // the method fails or does not fit).
        NetPackageHeader& h = entry->header;
        const int len = entry->plainLen;
        const auto type = static_cast<Common::COMPRESS_TYPE>(h.compressType());
        const int room = compressRoom(type, len);
        entry->bytes = entry->store->take(std::size_t(std::max(room, len)) + NetPackageHeader::kSize);
        unsigned char* const out = entry->bytes.get();
        if (out) {
            int packed = compressBody(sendScratch().compressor, type, entry->plain.get(), len,
                                      out + NetPackageHeader::kSize, room);
            if (packed < 0) {
                h.flags &= 0xE3;
                std::memcpy(out + NetPackageHeader::kSize, entry->plain.get(), static_cast<std::size_t>(len));
                packed = len;
            }
            h.length = static_cast<std::uint32_t>(packed + NetPackageHeader::kSize);
            h.encode(out, 0);
            entry->size = static_cast<int>(h.length);
        }
        std::lock_guard<std::mutex> gateLock(gate->mutex);
        if (!gate->open) return;
        boost::shared_ptr<NetConnection> self = weak.lock();
        if (self) {
            std::lock_guard<std::recursive_mutex> lock(self->m_mutex);
            if (!entry->dropped) {
                --self->m_compressingAside;
                if (!out) {
                    // No space for the package: the connection cannot go on in order.
                    self->dropOutgoingLocked();
                    self->postConnectionError(boost::asio::error::no_buffer_space);
                } else {
                    entry->ready = true;
                    self->flushOutgoingLocked();
                }
            }
        }
        // Let go while the context cannot end: if this was the last owner, the destructor
        // runs here and not after the context is gone.
        self.reset();
    };
    if (m_settings.compressRunner)
        m_settings.compressRunner(std::move(task));
    else
        DecompressPool::shared().submit(std::move(task));
    return 1;
}

void NetConnection::flushOutgoingLocked()
{
    while (!m_outgoing.empty() && m_outgoing.front()->ready) {
        const std::shared_ptr<Outgoing> entry = m_outgoing.front();
        m_outgoing.pop_front();
        m_outgoingBytes -= entry->weight;
        if (entry->aside && m_settings.flowStats)
            countFlow(m_sendStats, entry->plain.get(), static_cast<unsigned>(entry->plainLen), double(entry->size));
        // The package's space itself becomes the queue's waiting buffer when nothing waits
        // there; it then holds the buffer the queue gave back.
        unsigned char* owned = entry->bytes.data.release();
        std::size_t ownedSize = entry->bytes.size;
        const bool queued = appendToQueueLocked(owned, entry->size, nullptr, 0, &owned, &ownedSize);
        entry->bytes.data.reset(owned);
        entry->bytes.size = ownedSize;
        if (!queued) {
            // Over the limit or closed: the connection ends, what waits behind goes with it.
            dropOutgoingLocked();
            return;
        }
    }
}

void NetConnection::dropOutgoingLocked()
{
    for (const auto& entry : m_outgoing) entry->dropped = true;
    m_outgoing.clear();
    m_outgoingBytes = 0;
    m_compressingAside = 0;
}

void NetConnection::flushEarlyLocked()
{
    m_startDone = true;
    if (m_early.empty()) return;
    std::vector<unsigned char> early;
    early.swap(m_early);
    appendLocked(early.data(), static_cast<int>(early.size()), nullptr, 0);
}

bool NetConnection::takeBatchLocked()
{
    if (!m_queue->takeBatch()) return false;
    m_sendStartTime = m_cycle->nowMs();
    if (m_settings.shrinkWaitingBuffer) {
        if (const int cap = m_queue->shrinkIfOversized())
            QV_LOG_DEBUG(kLogger, "Reduce waiting buf by half, peer: %s, dest_size: %d", m_peerAddress.c_str(), cap);
    }
    return true;
}

bool NetConnection::writeNowLocked()
{
    if (!m_socket || !takeBatchLocked()) return false;
    const std::size_t size = static_cast<std::size_t>(m_queue->sendingSize());
    boost::system::error_code ec;
    const std::size_t done = m_socket->try_write_some(m_queue->sendingData(), size, ec);
    auto self = shared_from_this();
    if (!ec && done == size) {
        m_cycle->sent();
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        const bool burst = now - m_lastDirectWriteNs < kBurstGapNs;
        m_lastDirectWriteNs = now;
        if (!burst) {
            // A lone package (a call that waits for its answer): the write ends here, and the
            // I/O thread is not woken only to find nothing more to write.
            m_queue->takeBatch();
            return true;
        }
        // Within a burst the write stays open until the strand ends it: packages queued
        // meanwhile (pipelined requests) leave together from there instead of one system call
        // each.
        boost::asio::post(*m_strand, boost::bind(&NetConnection::startWrite, self));
        return true;
    }
    if (ec && ec != boost::asio::error::would_block && ec != boost::asio::error::try_again) {
        // Reported on the strand, as a failed write from there would be.
        boost::asio::post(*m_strand, [self, ec, done] { self->handleSendData(ec, done); });
        return true;
    }
    boost::asio::post(*m_strand, [self, done] { self->continueWrite(done); });
    return true;
}

void NetConnection::continueWrite(std::size_t offset)
{
    const unsigned char* data;
    std::size_t size;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_connected || !m_socket) {
            m_queue->stopSending();
            return;
        }
        data = m_queue->sendingData() + offset;
        size = static_cast<std::size_t>(m_queue->sendingSize()) - offset;
    }
    try {
        auto self = shared_from_this();
        m_socket->async_write(data, size, m_strand->wrap([self, offset](const boost::system::error_code& ec, std::size_t bytes) {
                                  self->handleSendData(ec, bytes + offset);
                              }));
    } catch (...) {
        postConnectionError(boost::asio::error::network_down);
    }
}

void NetConnection::startWrite()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_connected) {
            m_queue->stopSending();
            return;
        }
    }
    doSendData();
}

void NetConnection::doSendData()
{
    const unsigned char* data;
    std::size_t size;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_socket) {
            m_queue->clear();
            postConnectionError(boost::asio::error::bad_descriptor);
            return;
        }
        if (!takeBatchLocked()) return;
        data = m_queue->sendingData();
        size = static_cast<std::size_t>(m_queue->sendingSize());
    }
    // Started outside the send mutex: asio tries the write at once, and senders must not wait
    // for that system call to queue their next package. The sending buffer is the write's
    // until it completes, and everything else that touches the socket runs on this strand
    // (or writes directly only while no write is in flight).
    try {
        m_socket->async_write(data, size,
                              m_strand->wrap(boost::bind(&NetConnection::handleSendData, shared_from_this(), _1, _2)));
    } catch (...) {
        postConnectionError(boost::asio::error::network_down);
    }
}

void NetConnection::handleSendData(const boost::system::error_code& ec, std::size_t bytes)
{
    try {
        const std::int64_t took = m_cycle->nowMs() - m_sendStartTime;
        const bool slow = took >= m_settings.slowWrite.count();
        if (slow && (!ec || m_log->slowWriteLoggedOnFailure))
            m_log->slowWrite(endsOf(*this), static_cast<int>(took / 1000), static_cast<int>(bytes));
        if (ec) {
            if (!m_connected.load()) {
                logEndedByClose("write", m_localAddress, m_peerAddress, ec);
                return;
            }
            m_log->writeFailed(endsOf(*this), ec);
            handleConnectionError(ec);
            return;
        }
        m_cycle->sent();
        doSendData();
    } catch (...) {
        QV_LOG_ERROR(kLogger, "handleSendData(from %s to %s) raised", m_localAddress.c_str(), m_peerAddress.c_str());
    }
}

// ---- heartbeat, time-out, statistics ----------------------------------------------------

void NetConnection::setHeartbeatInterval(int seconds)
{
    setHeartbeatInterval(std::chrono::milliseconds(std::int64_t(seconds) * 1000));
}

void NetConnection::setTimeoutInterval(int seconds)
{
    setTimeoutInterval(std::chrono::milliseconds(std::int64_t(seconds) * 1000));
}

void NetConnection::setHeartbeatInterval(std::chrono::milliseconds interval)
{
    m_cycle->setHeartbeatInterval(interval);
}

void NetConnection::setTimeoutInterval(std::chrono::milliseconds interval)
{
    m_cycle->setTimeoutInterval(interval);
}

void NetConnection::setIntervals(std::chrono::milliseconds heartbeat, std::chrono::milliseconds timeout)
{
    m_cycle->storeIntervals(heartbeat, timeout);
}

void NetConnection::sendHeartbeat()
{
    // A closed connection's cycle ends here too, whatever was already due.
    if (!m_connected) return;
    NetLogTexts::HeartbeatState state{m_cycle->wallSecondsAt(m_cycle->lastSendMs()),
                                      m_cycle->wallSecondsAt(m_cycle->lastRecvMs()), m_connected.load(), 0, 0, 0,
                                      false};
    if (m_log->heartbeatShowsQueue && Common::Log::isInfoEnabled(kLogger)) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        state.waitingCapacity = m_queue->waitingCapacity();
        state.waitingLen = m_queue->waitingLen();
        state.sendingSize = m_queue->sendingSize();
        state.isSending = m_queue->isSending();
    }
    m_log->heartbeatSent(endsOf(*this), state);
    NetPackageHeader h(NetPackageHeader::HEARTBEAT, static_cast<std::uint32_t>(NetClock::wallSeconds()));
    unsigned char head[NetPackageHeader::kSize];
    h.encode(head, 0);
    sendDataAsync(head, NetPackageHeader::kSize);
}

void NetConnection::onSilence(std::int64_t limitMs)
{
    if (!m_connected) return;
    const std::int32_t nowWall = NetClock::wallSeconds();
    const std::int32_t lastWall = m_cycle->wallSecondsAt(m_cycle->lastRecvMs());
    m_log->receiveTimeout(endsOf(*this), static_cast<int>(m_cycle->timeoutMs() / 1000), static_cast<int>(limitMs / 1000),
                          nowWall, lastWall);
    handleConnectionError(boost::asio::error::timed_out);
}

void NetConnection::flowStatsPass()
{
    const bool debug = Common::Log::isDebugEnabled(kLogger);
    const double seconds = double(m_cycle->timeoutMs()) / 1000.0;
    auto pass = [&](const std::map<std::int32_t, FlowStat>& stats, double& lastTotal, bool recv) {
        std::int32_t cnt = 0;
        double preLen = 0.0, len = 0.0;
        for (const auto& entry : stats) {
            const FlowStat& s = entry.second;
            const double ratio = s.preLen > 1.0 ? (s.preLen - s.len) / s.preLen * 100.0 : 0.0;
            if (debug) {
                if (recv)
                    QV_LOG_DEBUG(kLogger,
                                 "+++   FLOWSTATS_RECV(%p,from %s to %s), msgID:%d, cnt:%d, preLen:%.1f, len:%.1f, "
                                 "compressedRatio:%.2f%%",
                                 static_cast<void*>(this), m_peerAddress.c_str(), m_localAddress.c_str(), s.msgID, s.cnt,
                                 s.preLen, s.len, ratio);
                else
                    QV_LOG_DEBUG(kLogger,
                                 "---   FLOWSTATS_SEND(%p,from %s to %s), msgID:%d, cnt:%d, preLen:%.1f, len:%.1f, "
                                 "compressedRatio:%.2f%%",
                                 static_cast<void*>(this), m_localAddress.c_str(), m_peerAddress.c_str(), s.msgID, s.cnt,
                                 s.preLen, s.len, ratio);
            }
            cnt += s.cnt;
            preLen += s.preLen;
            len += s.len;
        }
        const double ratio = preLen > 1.0 ? (preLen - len) / preLen * 100.0 : 0.0;
        const double speed = seconds > 0.0 ? (len - lastTotal) / (seconds * 1024.0) : 0.0;
        if (debug) {
            if (recv)
                QV_LOG_DEBUG(kLogger,
                             "++++++FLOWSTATS_RECV(%p,from %s to %s), Speed:%.2f KB/s, Totalcnt:%d, TotalpreLen:%.1f, "
                             "Totallen:%.1f, compressedRatio:%.2f%%",
                             static_cast<void*>(this), m_peerAddress.c_str(), m_localAddress.c_str(), speed, cnt, preLen,
                             len, ratio);
            else
                QV_LOG_DEBUG(kLogger,
                             "------FLOWSTATS_SEND(%p,from %s to %s), Speed:%.2f KB/s, Totalcnt:%d, TotalpreLen:%.1f, "
                             "Totallen:%.1f, compressedRatio:%.2f%%",
                             static_cast<void*>(this), m_localAddress.c_str(), m_peerAddress.c_str(), speed, cnt, preLen,
                             len, ratio);
        }
        lastTotal = len;
    };
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    pass(m_recvStats, m_lastRecvTotal, true);
    pass(m_sendStats, m_lastSendTotal, false);
}

} // namespace Rpc
} // namespace Base
} // namespace QV
