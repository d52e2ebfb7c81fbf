#include <QV/Base/Rpc/TcpClientRaw.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/AddressList.h>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <exception>

namespace QV {
namespace Base {
namespace Rpc {

using namespace boost::placeholders;

namespace {
const char* const kLogger = "QV";

boost::shared_ptr<NetConnectionRaw::Strand> newStrand(boost::asio::io_context& io)
{
    return boost::make_shared<NetConnectionRaw::Strand>(io);
}
} // namespace

TcpClientRaw::TcpClientRaw(boost::asio::io_context& ioService, const std::string& host, int port)
    : NetConnectionRaw(newStrand(ioService), boost::shared_ptr<NetSocket>())
    , m_ioService(ioService)
    , m_currentIndex(0)
    , m_reconnectTimer(ioService)
    , m_cycle(ioService)
    , m_running(false)
    , m_run(0)
    , m_reconnectDelay(5000)
{
    m_socket = NetSocket::createNormalSocket(m_strand);
    m_hosts.push_back(host);
    m_ports.push_back(port);
}

TcpClientRaw::TcpClientRaw(boost::asio::io_context& ioService, const std::string& addressText)
    : NetConnectionRaw(newStrand(ioService), boost::shared_ptr<NetSocket>())
    , m_ioService(ioService)
    , m_currentIndex(0)
    , m_reconnectTimer(ioService)
    , m_cycle(ioService)
    , m_running(false)
    , m_run(0)
    , m_reconnectDelay(5000)
{
    m_socket = NetSocket::createNormalSocket(m_strand);
    AddressList::parse(addressText, m_hosts, m_ports);
    if (m_hosts.empty()) m_currentIndex = -1;
}

TcpClientRaw::~TcpClientRaw() = default;

boost::shared_ptr<TcpClientRaw> TcpClientRaw::self()
{
    return boost::static_pointer_cast<TcpClientRaw>(shared_from_this());
}

int TcpClientRaw::start()
{
    m_running = true;
    const unsigned run = ++m_run;
    auto me = self();
    boost::asio::post(m_cycle, [me, run] {
        if (run == me->m_run.load() && me->m_running) me->startConnectAsync();
    });
    return 0;
}

int TcpClientRaw::stop()
{
    m_running = false;
    ++m_run;
    auto me = self();
    boost::asio::post(m_cycle, [me] {
        boost::system::error_code ec;
        me->m_reconnectTimer.cancel(ec);
    });
    // The close also ends a connect still in flight: it closes the socket.
    close();
    return 0;
}

void TcpClientRaw::reportLater(const boost::system::error_code& ec)
{
    auto me = self();
    boost::asio::post(m_cycle, [me, ec] { me->reportDisconnected(ec); });
}

void TcpClientRaw::startConnectAsync()
{
    if (isConnected()) return;
    const int index = m_currentIndex.load();
    if (index < 0) {
        reportLater(boost::asio::error::fault);
        return;
    }
    const std::string host = m_hosts[index];
    const int port = m_ports[index];
    try {
        if (!m_socket) {
            reportDisconnected(boost::asio::error::operation_aborted);
        } else {
            // The socket is reopened by the connect; a close still queued on the strand
            // would hit the new connection, so the attempt starts from the strand.
            auto me = self();
            const unsigned run = m_run.load();
            boost::asio::post(*m_strand, [me, host, port, run] {
                if (run != me->m_run.load()) return;
                try {
                    me->m_socket->async_connect(host, port, me->m_cycle.wrap(boost::bind(&TcpClientRaw::handleConnect,
                                                                                          me, run, _1)));
                } catch (const boost::system::system_error& e) {
                    me->reportLater(e.code());
                } catch (...) {
                    me->reportLater(boost::asio::error::connection_aborted);
                }
            });
        }
    } catch (const boost::system::system_error& e) {
        reportLater(e.code());
    } catch (...) {
        reportLater(boost::asio::error::connection_aborted);
    }
    QV_LOG_INFO(kLogger, "TcpClientRaw::startConnectAsync,%p, peer:%s:%d", static_cast<void*>(this), host.c_str(), port);
}

void TcpClientRaw::handleConnect(unsigned run, const boost::system::error_code& ec)
{
    const int index = m_currentIndex.load();
    QV_LOG_INFO(kLogger, "TcpClientRaw::handleConnect,%p, peer:%s:%d, error:%d, msg:%s", static_cast<void*>(this),
                index >= 0 ? m_hosts[index].c_str() : "0.0.0.0", index >= 0 ? m_ports[index] : 0, ec.value(),
                ec.message().c_str());
    if (run != m_run.load() || !m_running) {
        // Stopped while the attempt was in flight.
        boost::system::error_code ignored;
        if (!ec) m_socket->close(ignored);
        return;
    }
    if (ec) {
        reportDisconnected(ec);
        return;
    }
    NetConnectionRaw::start();
    try {
        onConnected();
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "TcpClientRaw::onConnected,%p raised: %s", static_cast<void*>(this), e.what());
    } catch (...) {
        QV_LOG_ERROR(kLogger, "TcpClientRaw::onConnected,%p raised an unknown exception", static_cast<void*>(this));
    }
}

void TcpClientRaw::onDisconnected(const boost::system::error_code& ec)
{
    auto me = self();
    const unsigned run = m_run.load();
    boost::asio::post(m_cycle, [me, ec, run] {
        if (run == me->m_run.load()) me->scheduleReconnect(ec);
    });
}

void TcpClientRaw::scheduleReconnect(const boost::system::error_code& ec)
{
    if (!m_running) return;
    std::string oldHost = "0.0.0.0", nextHost = "0.0.0.0";
    int oldPort = 0, nextPort = 0;
    int index = m_currentIndex.load();
    if (index != -1) {
        oldHost = m_hosts[index];
        oldPort = m_ports[index];
        index = (index + 1) % static_cast<int>(m_hosts.size());
        m_currentIndex = index;
        nextHost = m_hosts[index];
        nextPort = m_ports[index];
    }
    QV_LOG_INFO(kLogger,
                "TcpClientRaw::onDisconnected,%p, peer:%s:%d, %d, %s, will reconnect to %s:%d after %d seconds.",
                static_cast<void*>(this), oldHost.c_str(), oldPort, ec.value(), ec.message().c_str(), nextHost.c_str(),
                nextPort, static_cast<int>(m_reconnectDelay.count() / 1000));
    m_reconnectTimer.expires_after(m_reconnectDelay);
    m_reconnectTimer.async_wait(m_cycle.wrap(boost::bind(&TcpClientRaw::onReconnectTimer, self(), _1)));
}

void TcpClientRaw::onReconnectTimer(const boost::system::error_code& ec)
{
    if (!ec && m_running) startConnectAsync();
}

void TcpClientRaw::onConnected()
{
}

void TcpClientRaw::onDataReceived(void*, unsigned int)
{
}

} // namespace Rpc
} // namespace Base
} // namespace QV
