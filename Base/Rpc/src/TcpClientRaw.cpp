#include <QV/Base/Rpc/TcpClientRaw.h>

#include "ClientCycle.h"
#include "NetUtil.h"

#include <QV/Base/Common/LogMacros.h>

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
const char* const kLogger = NetUtil::kLogger;

boost::shared_ptr<NetConnectionRaw::Strand> newStrand(boost::asio::io_context& io)
{
    return boost::make_shared<NetConnectionRaw::Strand>(io);
}
} // namespace

TcpClientRaw::TcpClientRaw(boost::asio::io_context& ioService, const std::string& host, int port)
    : NetConnectionRaw(newStrand(ioService), boost::shared_ptr<NetSocket>())
    , m_ioService(ioService)
    , m_cycle(new ClientCycle(ioService, host, port))
{
    m_socket = NetSocket::createNormalSocket(m_strand);
}

TcpClientRaw::TcpClientRaw(boost::asio::io_context& ioService, const std::string& addressText)
    : NetConnectionRaw(newStrand(ioService), boost::shared_ptr<NetSocket>())
    , m_ioService(ioService)
    , m_cycle(new ClientCycle(ioService, addressText))
{
    m_socket = NetSocket::createNormalSocket(m_strand);
}

TcpClientRaw::~TcpClientRaw() = default;

void TcpClientRaw::setReconnectDelay(std::chrono::milliseconds delay)
{
    m_cycle->setDelay(delay);
}

const std::vector<std::string>& TcpClientRaw::hosts() const
{
    return m_cycle->hosts();
}

int TcpClientRaw::currentIndex() const
{
    return m_cycle->currentIndex();
}

boost::shared_ptr<TcpClientRaw> TcpClientRaw::self()
{
    return boost::static_pointer_cast<TcpClientRaw>(shared_from_this());
}

int TcpClientRaw::start()
{
    const unsigned run = m_cycle->begin();
    auto me = self();
    boost::asio::post(m_cycle->strand(), [me, run] {
        if (me->m_cycle->isCurrent(run)) me->startConnectAsync();
    });
    return 0;
}

int TcpClientRaw::stop()
{
    m_cycle->end();
    auto me = self();
    boost::asio::post(m_cycle->strand(), [me] { me->m_cycle->cancelWait(); });
    // The close also ends a connect still in flight: it closes the socket.
    close();
    return 0;
}

void TcpClientRaw::reportLater(const boost::system::error_code& ec)
{
    auto me = self();
    boost::asio::post(m_cycle->strand(), [me, ec] { me->reportDisconnected(ec); });
}

void TcpClientRaw::startConnectAsync()
{
    // Whether a connection is up is asked on the connection's strand only: here, a stop's close
    // may still wait there behind a connect completing, which leaves the stopped attempt marked
    // connected for a moment, and a start right after the stop would be lost.
    std::string host;
    int port = 0;
    if (!m_cycle->address(host, port)) {
        reportLater(boost::asio::error::fault);
        return;
    }
    if (!m_socket) {
        reportDisconnected(boost::asio::error::operation_aborted);
    } else {
        // The socket is reopened by the connect; a close still queued on the strand would
        // hit the new connection, so the attempt starts from the strand. Its end runs on the
        // same strand: every operation on the socket (connect, close, reads) is serialised there.
        auto me = self();
        const unsigned run = m_cycle->run();
        boost::asio::post(*m_strand, [me, host, port, run] {
            // A close queued by a stop before this start has run by now.
            if (!me->m_cycle->isCurrent(run) || me->isConnected()) return;
            QV_LOG_INFO(kLogger, "TcpClientRaw::startConnectAsync,%p, peer:%s:%d", static_cast<void*>(me.get()),
                        host.c_str(), port);
            const unsigned attempt = ++me->m_connectAttempt;
            // Every attempt starts on a fresh socket: one left open by a failed connect
            // fails the next connect at once ("connection aborted").
            boost::system::error_code ignored;
            me->m_socket->close(ignored);
            try {
                me->m_socket->async_connect(
                    host, port, me->m_strand->wrap(boost::bind(&TcpClientRaw::handleConnect, me, run, attempt, _1)));
            } catch (const boost::system::system_error& e) {
                me->reportLater(e.code());
            } catch (...) {
                me->reportLater(boost::asio::error::connection_aborted);
            }
        });
    }
}

void TcpClientRaw::handleConnect(unsigned run, unsigned attempt, const boost::system::error_code& ec)
{
    std::string host = "0.0.0.0";
    int port = 0;
    m_cycle->address(host, port);
    QV_LOG_INFO(kLogger, "TcpClientRaw::handleConnect,%p, peer:%s:%d, error:%d, msg:%s", static_cast<void*>(this),
                host.c_str(), port, ec.value(), ec.message().c_str());
    if (attempt != m_connectAttempt) return; // a newer attempt owns the socket now
    if (!m_cycle->isCurrent(run)) {
        // Stopped while the attempt was in flight.
        boost::system::error_code ignored;
        if (!ec) m_socket->close(ignored);
        return;
    }
    if (ec) {
        // Not reusable for the next attempt; its descriptor goes now rather than then.
        boost::system::error_code ignored;
        m_socket->close(ignored);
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
    const unsigned run = m_cycle->run();
    boost::asio::post(m_cycle->strand(), [me, ec, run] {
        if (me->m_cycle->isCurrent(run)) me->scheduleReconnect(ec);
    });
}

void TcpClientRaw::scheduleReconnect(const boost::system::error_code& ec)
{
    std::string oldHost, nextHost;
    int oldPort = 0, nextPort = 0;
    m_cycle->advance(oldHost, oldPort, nextHost, nextPort);
    QV_LOG_INFO(kLogger,
                "TcpClientRaw::onDisconnected,%p, peer:%s:%d, %d, %s, will reconnect to %s:%d after %d seconds.",
                static_cast<void*>(this), oldHost.c_str(), oldPort, ec.value(), ec.message().c_str(), nextHost.c_str(),
                nextPort, static_cast<int>(m_cycle->delay().count() / 1000));
    auto me = self();
    m_cycle->wait([me](const boost::system::error_code& waited) { me->onReconnectTimer(waited); });
}

void TcpClientRaw::onReconnectTimer(const boost::system::error_code& ec)
{
    if (!ec && m_cycle->running()) startConnectAsync();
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
