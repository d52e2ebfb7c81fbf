#pragma once

#include "TradeGateTimings.h"

#include <QV/Base/Rpc/TcpClient.h>

#include <boost/asio/io_context.hpp>
#include <boost/shared_ptr.hpp>

#include <mutex>
#include <string>

namespace QV {

class DispatchQueue;
class TradeSpi;

// The trade client's connection: a reconnecting framed client that tunes each new connection,
// keeps the connected one for the request operations and moves every event to the dispatch
// thread's queue, where packages are decoded and the callbacks made in arrival order.
class Communicator : public Base::Rpc::TcpClient {
public:
    // The spi and the queue outlive the communicator's events: the owner ends the dispatch
    // thread after the network thread.
    Communicator(boost::asio::io_context& networkService, const std::string& address, TradeSpi* spi,
        DispatchQueue& dispatchQueue, const TradeGateTimings& timings);

    // Any thread: the connected connection, or empty. The caller keeps its own reference for
    // the whole send.
    boost::shared_ptr<Base::Rpc::NetConnection> activeConnection();

protected:
    // Network thread.
    void onConnected(boost::shared_ptr<Base::Rpc::NetConnection> connection) override;
    void onDisconnected(const boost::system::error_code& ec,
        boost::shared_ptr<Base::Rpc::NetConnection> connection) override;
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<Base::Rpc::NetConnection> connection) override;

private:
    TradeSpi* m_spi;
    boost::shared_ptr<Base::Rpc::NetConnection> m_currentConnection;
    std::mutex m_connectionMutex;
    DispatchQueue& m_dispatchQueue;
    TradeGateTimings m_timings;
};

} // namespace QV
