#include <QV/Base/Rpc/UdpClient.h>

#include "HeartbeatCycle.h"
#include "NetClock.h"
#include "NetUtil.h"

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>

#include <ifaddrs.h>
#include <netinet/in.h>

namespace QV {
namespace Base {
namespace Rpc {

using boost::asio::ip::udp;
using namespace boost::placeholders;

namespace {
const char* const kLogger = NetUtil::kLogger;
constexpr std::size_t kRecvBufferSize = 65536;

} // namespace

UdpClient::UdpClient(boost::asio::io_context& ioService)
    : UdpClient(ioService, std::string(), 0)
{
}

UdpClient::UdpClient(boost::asio::io_context& ioService, const std::string& host, int port)
    : m_targetEndpoint(boost::asio::ip::address_v4::any(), 0)
    , m_ioService(ioService)
    , m_socket(ioService)
    , m_listenHost(host)
    , m_listenPort(port)
    , m_targetPort(0)
    , m_started(false)
    , m_run(0)
    , m_errorTimer(ioService)
    , m_defaultHeartbeat(15000)
    , m_defaultTimeout(30000)
    , m_errorPause(100)
{
    init();
}

UdpClient::~UdpClient()
{
    boost::system::error_code ec;
    if (m_cycle) m_cycle->stop();
    m_errorTimer.cancel(ec);
    m_socket.close(ec);
}

void UdpClient::init()
{
    m_recvBuffer.assign(kRecvBufferSize, 0);
    m_lastRecvTotal = 0.0;
    m_lastSendTotal = 0.0;
    m_recvTotal = 0.0;
    m_sendTotal = 0.0;
    m_recvCount = 0.0;
}

void UdpClient::setDefaultIntervals(std::chrono::milliseconds heartbeat, std::chrono::milliseconds timeout)
{
    m_defaultHeartbeat = heartbeat;
    m_defaultTimeout = timeout;
}

int UdpClient::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_started) return 0;
    const unsigned run = ++m_run;
    HeartbeatCycle& cycle = this->cycle();
    if (!m_cycleEventsSet) {
        m_cycleEventsSet = true;
        UdpClient* const me = this;
        HeartbeatCycle::Events events;
        events.heartbeat = [me] { me->heartbeat(); };
        events.silent = [me](std::int64_t, std::int64_t limitMs) { me->warnSilence(limitMs); };
        events.quietCheck = [me] { me->flowStats(); };
        cycle.setEvents(boost::weak_ptr<void>(shared_from_this()), std::move(events));
    }
    cycle.storeIntervals(m_defaultHeartbeat, m_defaultTimeout);
    boost::system::error_code ec;
    try {
        cycle.start();
        m_socket.open(udp::v4(), ec);
        if (!ec) m_socket.set_option(boost::asio::socket_base::reuse_address(true), ec);
        if (!ec && !m_listenHost.empty()) {
            const auto address = boost::asio::ip::make_address(m_listenHost, ec);
            if (!ec) m_socket.bind(udp::endpoint(address, static_cast<unsigned short>(m_listenPort)), ec);
        }
    } catch (...) {
        ec = boost::asio::error::invalid_argument;
    }
    if (ec) {
        boost::system::error_code ignored;
        m_socket.close(ignored);
        return -1;
    }
    m_started = true;
    recv(run);
    return 0;
}

int UdpClient::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_started = false;
    ++m_run;
    boost::system::error_code ec;
    m_socket.close(ec);
    cycle().stop();
    m_errorTimer.cancel(ec);
    return 1;
}

int UdpClient::localPort()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    boost::system::error_code ec;
    const auto ep = m_socket.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

bool UdpClient::broadcastEnabled()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    boost::asio::socket_base::broadcast option;
    boost::system::error_code ec;
    m_socket.get_option(option, ec);
    return !ec && option.value();
}

bool UdpClient::isBroadcastAddress(const boost::asio::ip::address& address)
{
    if (!address.is_v4()) return false;
    if (address.to_v4() == boost::asio::ip::address_v4::broadcast()) return true;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    const auto wanted = address.to_v4().to_uint();
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_broadaddr || !a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (!(a->ifa_flags & IFF_BROADCAST)) continue;
        const auto* b = reinterpret_cast<const sockaddr_in*>(a->ifa_broadaddr);
        found = ntohl(b->sin_addr.s_addr) == wanted;
    }
    ::freeifaddrs(list);
    return found;
}

int UdpClient::setTargetAddr(const std::string& host, int port)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_started) return -1;
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(host, ec);
    if (ec || port < 0 || port > 65535) return -1;
    m_targetHost = host;
    m_targetPort = port;
    m_socket.set_option(boost::asio::socket_base::broadcast(isBroadcastAddress(address)), ec);
    m_targetEndpoint = udp::endpoint(address, static_cast<unsigned short>(port));
    return 0;
}

int UdpClient::joinMulticast(const std::string& group)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_started) return -1;
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(group, ec);
    if (ec || !address.is_v4()) return -1;
    m_socket.set_option(boost::asio::ip::multicast::join_group(address), ec);
    return ec ? -1 : 0;
}

int UdpClient::sendPackage(const void* data, int length)
{
    if (!data || length < 0) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    boost::system::error_code ec;
    m_socket.send_to(boost::asio::buffer(data, static_cast<std::size_t>(length)), m_targetEndpoint, 0, ec);
    if (ec) return 0;
    NetUtil::addTotal(m_sendTotal, double(length));
    return length;
}

void UdpClient::recv(unsigned run)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (run != m_run.load() || !m_started) return;
    m_socket.async_receive_from(boost::asio::buffer(m_recvBuffer), m_senderEndpoint,
                                boost::bind(&UdpClient::handleRecv, shared_from_this(), run, _1, _2));
}

void UdpClient::handleRecv(unsigned run, const boost::system::error_code& ec, std::size_t bytes)
{
    if (run != m_run.load() || !m_started) return;
    if (!ec && bytes != 0) {
        try {
            onPackage(m_recvBuffer.data(), static_cast<unsigned int>(bytes));
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kLogger, "UdpClient::onPackage raised: %s", e.what());
        } catch (...) {
            QV_LOG_ERROR(kLogger, "UdpClient::onPackage raised an unknown exception");
        }
        NetUtil::addTotal(m_recvTotal, double(bytes));
        NetUtil::addTotal(m_recvCount, 1.0);
        cycle().received();
    }
    if (ec) {
        // An error that repeats at once would make the chain spin: pause before the next.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (run != m_run.load()) return;
        m_errorTimer.expires_after(m_errorPause);
        auto self = shared_from_this();
        m_errorTimer.async_wait([self, run](const boost::system::error_code& waited) {
            if (!waited) self->recv(run);
        });
        return;
    }
    recv(run);
}

void UdpClient::setHeartbeatInterval(int seconds)
{
    setHeartbeatInterval(std::chrono::milliseconds(std::int64_t(seconds) * 1000));
}

void UdpClient::setTimeoutInterval(int seconds)
{
    setTimeoutInterval(std::chrono::milliseconds(std::int64_t(seconds) * 1000));
}

void UdpClient::setHeartbeatInterval(std::chrono::milliseconds interval)
{
    cycle().setHeartbeatInterval(interval);
}

void UdpClient::setTimeoutInterval(std::chrono::milliseconds interval)
{
    cycle().setTimeoutInterval(interval);
}

void UdpClient::setTimeSource(std::shared_ptr<NetTimeSource> source)
{
    m_timeSource = std::move(source);
}

HeartbeatCycle& UdpClient::cycle()
{
    std::call_once(m_cycleOnce, [this] {
        // Silent after more than two intervals without a datagram.
        m_cycle.reset(new HeartbeatCycle(m_timeSource, m_ioService, nullptr, HeartbeatCycle::Rules{false, 2, false}));
    });
    return *m_cycle;
}

void UdpClient::heartbeat()
{
    try {
        onSendingHeartbeat();
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "UdpClient::onSendingHeartbeat raised: %s", e.what());
    } catch (...) {
        QV_LOG_ERROR(kLogger, "UdpClient::onSendingHeartbeat raised an unknown exception");
    }
}

void UdpClient::warnSilence(std::int64_t limitMs)
{
    const std::int32_t now = NetClock::wallSeconds();
    QV_LOG_WARN(kLogger, "udp recv data timeout(listen %s:%d), current setting:%d sec, now:%s, last:%s",
                m_listenHost.c_str(), m_listenPort, (int)(limitMs / 1000),
                NetClock::beiJingText(static_cast<std::uint32_t>(now)).c_str(),
                NetClock::beiJingText(static_cast<std::uint32_t>(m_cycle->wallSecondsAt(m_cycle->lastRecvMs())))
                    .c_str());
}

void UdpClient::flowStats()
{
    const double seconds = double(m_cycle->timeoutMs()) / 1000.0;
    const double recvTotal = m_recvTotal.load();
    const double sendTotal = m_sendTotal.load();
    const double lastRecv = m_lastRecvTotal.exchange(recvTotal);
    const double lastSend = m_lastSendTotal.exchange(sendTotal);
    QV_LOG_DEBUG(kLogger, "++++++FLOWSTATS_RECV(%p,udp listen %s:%d), Speed:%.2f KB/s, Totallen:%.1f, udpCnt:%.1f",
                 static_cast<void*>(this), m_listenHost.c_str(), m_listenPort,
                 (recvTotal - lastRecv) / (seconds * 1024.0), recvTotal, m_recvCount.load());
    QV_LOG_DEBUG(kLogger, "------FLOWSTATS_SEND(%p,udp listen:%s:%d), Speed:%.2f KB/s, Totallen:%.1f",
                 static_cast<void*>(this), m_listenHost.c_str(), m_listenPort,
                 (sendTotal - lastSend) / (seconds * 1024.0), sendTotal);
}

void UdpClient::onPackage(const void*, unsigned int)
{
}

void UdpClient::onSendingHeartbeat()
{
}

} // namespace Rpc
} // namespace Base
} // namespace QV
