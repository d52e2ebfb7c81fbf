#include "Communicator.h"

#include <ordersystem/TradeGate/TradeSpi.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/NetConnection.h>

#include <boost/asio/post.hpp>

#include <exception>
#include <memory>
#include <vector>

namespace QV {

using Base::Rpc::NetConnection;

Communicator::Communicator(boost::asio::io_context& networkService, const std::string& address, TradeSpi* spi,
    boost::asio::io_context& dispatchService, const TradeGateTimings& timings)
    : TcpClient(networkService, address)
    , m_spi(spi)
    , m_dispatchService(dispatchService)
    , m_timings(timings)
    , m_dispatcher(spi)
{
    setReconnectDelay(timings.reconnectDelay);
    Base::Rpc::NetConnectionSettings settings = Base::Rpc::NetConnectionSettings::tradeGate();
    settings.timeSource = timings.timeSource;
    setConnectionSettings(settings);
}

boost::shared_ptr<Communicator> Communicator::self()
{
    return boost::static_pointer_cast<Communicator>(shared_from_this());
}

boost::shared_ptr<NetConnection> Communicator::activeConnection()
{
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    return m_currentConnection;
}

void Communicator::onConnected(boost::shared_ptr<NetConnection> connection)
{
    // Applied by the connection's checks from their first run on.
    connection->setIntervals(m_timings.heartbeatInterval, m_timings.timeoutInterval);
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        m_currentConnection = connection;
    }
    auto me = self();
    boost::asio::post(m_dispatchService, [me] {
        try {
            me->m_spi->onConnected();
        } catch (const std::exception& e) {
            QV_LOG_WARN("", "[SERVICE] onConnected callback failed, error: %s", e.what());
        }
    });
}

void Communicator::onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection)
{
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        m_currentConnection.reset();
    }
    auto me = self();
    boost::asio::post(m_dispatchService, [me] {
        try {
            me->m_spi->onDisconnected(-2);
        } catch (const std::exception& e) {
            QV_LOG_WARN("", "[SERVICE] onDisconnected callback failed, error: %s", e.what());
        }
    });
    TcpClient::onDisconnected(ec, connection);
}

void Communicator::onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection>)
{
    // The network thread only copies; decoding and callbacks happen on the dispatch thread.
    auto copy = std::make_shared<std::vector<unsigned char>>(static_cast<const unsigned char*>(body),
        static_cast<const unsigned char*>(body) + len);
    auto me = self();
    boost::asio::post(m_dispatchService, [me, copy] {
        me->m_dispatcher.handlePackage(copy->data(), static_cast<uint32_t>(copy->size()));
    });
}

} // namespace QV
