#include "Communicator.h"

#include "DispatchQueue.h"

#include <ordersystem/TradeGate/TradeSpi.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/NetConnection.h>

#include <exception>

namespace QV {

using Base::Rpc::NetConnection;

Communicator::Communicator(boost::asio::io_context& networkService, const std::string& address, TradeSpi* spi,
    DispatchQueue& dispatchQueue, const TradeGateTimings& timings)
    : TcpClient(networkService, address)
    , m_spi(spi)
    , m_dispatchQueue(dispatchQueue)
    , m_timings(timings)
{
    setReconnectDelay(timings.reconnectDelay);
    Base::Rpc::NetConnectionSettings settings = Base::Rpc::NetConnectionSettings::tradeGate();
    settings.timeSource = timings.timeSource;
    setConnectionSettings(settings);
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
    TradeSpi* const spi = m_spi;
    m_dispatchQueue.post([spi] {
        try {
            spi->onConnected();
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
    TradeSpi* const spi = m_spi;
    m_dispatchQueue.post([spi] {
        try {
            spi->onDisconnected(-2);
        } catch (const std::exception& e) {
            QV_LOG_WARN("", "[SERVICE] onDisconnected callback failed, error: %s", e.what());
        }
    });
    TcpClient::onDisconnected(ec, connection);
}

void Communicator::onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection>)
{
    // The network thread only copies; decoding and callbacks happen on the dispatch thread.
    m_dispatchQueue.postPackage(body, len);
}

} // namespace QV
