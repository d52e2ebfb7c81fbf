#include "BaseClient.h"

#include "BaseClientImpl.h"
#include "OMSEngine.h"
#include "utils/TrafficWatch.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/NetConnection.h>

#include <boost/make_shared.hpp>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace kelmos {

using QV::Base::Common::Log;

namespace {

// Among the exit handlers, after the engine's threads have ended: the link is left to the
// process's end. Closing it would run the transport's teardown, logging included, while the
// objects it uses may be gone already. The links stay reachable from a static pointer, so
// leak checkers do not count them.
void keepToTheEnd(boost::shared_ptr<BaseClientImpl> impl)
{
    static std::mutex mutex;
    static auto* const kept = new std::vector<boost::shared_ptr<BaseClientImpl>>();
    std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(std::move(impl));
}

} // namespace

BaseClient::BaseClient(std::string name) : m_name(std::move(name)), m_engine(OMSEngine::instance()) {}

BaseClient::~BaseClient()
{
    boost::shared_ptr<BaseClientImpl> impl;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        impl.swap(m_impl);
    }
    if (!impl) return;
    if (OMSEngine::exiting()) {
        keepToTheEnd(std::move(impl));
        return;
    }
    impl->stop();
}

void BaseClient::init(boost::asio::io_context& io, const std::string& host, unsigned int port)
{
    QV_LOG_INFO("", "[%s] := server addr: [ %s:%u ]", m_name.c_str(), host.c_str(), port);
    auto impl = boost::make_shared<BaseClientImpl>(io, host, port, weak_from_this());
    impl->setReconnectDelay(m_timings.reconnectDelay);
    QV::Base::Rpc::NetConnectionSettings settings = QV::Base::Rpc::NetConnectionSettings::framework();
    settings.heartbeatInterval = m_timings.heartbeatInterval;
    // The transport ends a link after more than timeoutFactor intervals of silence and looks
    // once per interval: a twelfth of the time-out as the interval keeps the limit where it
    // is and notices the silence at most a twelfth after it.
    const long long timeoutMs = m_timings.receiveTimeout.count();
    settings.timeoutFactor = kTimeoutChecks;
    settings.timeoutInterval = std::chrono::milliseconds(timeoutMs > 0 ? (timeoutMs + kTimeoutChecks - 1) / kTimeoutChecks : 0);
    settings.heartbeatOnlyWhenIdle = true;
    settings.flowStats = false;
    // Quote packages are small: they unpack on the network thread, and the transport's shared
    // worker threads are never needed (nor reached while the process exits).
    settings.decompressAsideFrom = 0;
    settings.timeSource = m_timeSource;
    impl->setConnectionSettings(settings);
    boost::shared_ptr<BaseClientImpl> previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        previous.swap(m_impl);
        m_impl = impl;
    }
    if (previous) previous->stop();
}

int BaseClient::start()
{
    QV_LOG_INFO("", "[%s] Starting", m_name.c_str());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_impl) throw std::runtime_error("underlying client is not initialized");
    }
    return connect_async();
}

int BaseClient::connect_async()
{
    QV_LOG_INFO("", "[%s] Connecting to SERVER-[%s]", m_name.c_str(), serverAddress().c_str());
    boost::shared_ptr<BaseClientImpl> impl;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        impl = m_impl;
    }
    if (!impl) throw std::runtime_error("underlying client is not initialized");
    return impl->start();
}

void BaseClient::stop()
{
    if (OMSEngine::exiting()) return;
    QV_LOG_INFO("", "[%s] Stopping", m_name.c_str());
    boost::shared_ptr<BaseClientImpl> impl;
    Link link;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        impl = m_impl;
        std::swap(link, m_link);
    }
    if (!impl) return;
    impl->stop();
    if (link.connection) cancelTraffic(link);
}

void BaseClient::send(const void* data, int length)
{
    const Link link = currentLink();
    if (!link.connection || !link.connection->sendPackage(data, length, QV::Base::Common::COMPRESS_ZLIB)) {
        throw std::runtime_error(Log::format("failed to send package to [%s], size: %d, compress: %d",
            serverAddress().c_str(), length, static_cast<int>(QV::Base::Common::COMPRESS_ZLIB)));
    }
    if (auto watch = m_engine->trafficWatch()) watch->add(link.sendKey, length);
}

std::string BaseClient::serverAddress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_impl) return std::string();
    return Log::format("%s:%u", m_impl->host.c_str(), m_impl->port);
}

BaseClient::Link BaseClient::currentLink() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_link;
}

void BaseClient::cancelTraffic(const Link& link)
{
    auto watch = m_engine->trafficWatch();
    if (!watch) return;
    watch->cancel(link.recvKey);
    watch->cancel(link.sendKey);
}

void BaseClient::_onConnected(const NetConnectionPtr& conn)
{
    try {
        QV_LOG_INFO("", "[%s] Connect to SERVER-[%s] SUCCESS", m_name.c_str(), serverAddress().c_str());
        m_recvConnection = nullptr; // a new connection may reuse an old one's address
        m_recvCounter.reset();
        Link link;
        link.connection = conn;
        link.recvKey = "(" + conn->peerAddress() + ")RECV";
        link.sendKey = "(" + conn->peerAddress() + ")SEND";
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_link = link;
        }
        onConnected(conn);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "[%s] Handle connect to SERVER-[%s] SUCCESS error: %s", m_name.c_str(),
            serverAddress().c_str(), e.what());
    }
}

void BaseClient::_onDisconnected(const boost::system::error_code& ec, const NetConnectionPtr& conn)
{
    try {
        QV_LOG_WARN("", "[%s] Connect to SERVER-[%s] FAILED, error: %s", m_name.c_str(), serverAddress().c_str(),
            ec.message().c_str());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_link.connection || m_link.connection == conn) m_link = Link();
        }
        m_recvConnection = nullptr;
        m_recvCounter.reset();
        if (conn) {
            Link gone;
            gone.recvKey = "(" + conn->peerAddress() + ")RECV";
            gone.sendKey = "(" + conn->peerAddress() + ")SEND";
            cancelTraffic(gone);
        }
        onConnectionLost(ec, conn);
        onDisconnected(ec, conn);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "[%s] Handle connect to SERVER-[%s] FAILED error: %s", m_name.c_str(),
            serverAddress().c_str(), e.what());
    }
}

void BaseClient::_onPackage(const void* data, unsigned length, const NetConnectionPtr& conn)
{
    try {
        // The connection's counter is looked up once, not per package.
        if (conn.get() != m_recvConnection) {
            m_recvCounter.reset();
            m_recvConnection = conn.get();
            if (auto watch = m_engine->trafficWatch()) m_recvCounter = watch->counter("(" + conn->peerAddress() + ")RECV");
        }
        if (m_recvCounter) m_recvCounter->addFromOneThread(length);
        onPackage(data, length, conn);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "[%s] Handle package exception, error: %s", m_name.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR("", "[%s] Handle package exception, error: unknown error", m_name.c_str());
    }
}

} // namespace kelmos
