#pragma once

#include "utils/TrafficWatch.h"

#include <ordersystem/QuoteGate/QuoteGateTimings.h>

#include <boost/asio/io_context.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {
class NetConnection;
class NetTimeSource;
}
} // namespace Base
} // namespace QV

class OMSEngine;

namespace kelmos {

class BaseClientImpl;
using NetConnectionPtr = boost::shared_ptr<QV::Base::Rpc::NetConnection>;

// Owns the one framed connection to the service: starts and stops it, sends packages over it
// and turns its events into notifications for the derived clients. Reconnects after every
// failure or loss until stopped. Always owned by a std::shared_ptr.
class BaseClient : public std::enable_shared_from_this<BaseClient> {
public:
    explicit BaseClient(std::string name);
    // Stops the connection, so no reconnect keeps running for a released client.
    virtual ~BaseClient();
    BaseClient(const BaseClient&) = delete;
    BaseClient& operator=(const BaseClient&) = delete;

    // Caller's thread, before start. Replaces (and stops) an earlier framework client.
    void init(boost::asio::io_context& io, const std::string& host, unsigned int port);
    void setTimings(const QuoteGateTimings& timings) { m_timings = timings; }
    // Caller's thread, before init. Tests move the link's clock by hand; empty: the steady clock.
    void setTimeSource(std::shared_ptr<QV::Base::Rpc::NetTimeSource> source) { m_timeSource = std::move(source); }
    // Silence checks per receive time-out.
    static constexpr int kTimeoutChecks = 12;
    // Any thread. Throws std::runtime_error "underlying client is not initialized" before init.
    int start();
    int connect_async();
    // Any thread. Closes without a disconnect notification; no reconnect follows.
    void stop();
    // Any thread. The whole package, compressed with zlib (type 5); throws std::runtime_error
    // "failed to send package to [host:port], size: n, compress: 5" when it cannot be queued.
    void send(const void* data, int length);
    std::string serverAddress() const;
    const std::string& name() const { return m_name; }

    // From the framework client, on the network thread.
    void _onConnected(const NetConnectionPtr& conn);
    void _onDisconnected(const boost::system::error_code& ec, const NetConnectionPtr& conn);
    void _onPackage(const void* data, unsigned length, const NetConnectionPtr& conn);

protected:
    // Network thread.
    virtual void onConnected(const NetConnectionPtr&) {}
    virtual void onDisconnected(const boost::system::error_code&, const NetConnectionPtr&) {}
    virtual void onPackage(const void*, unsigned, const NetConnectionPtr&) {}
    virtual void onConnectionLost(const boost::system::error_code&, const NetConnectionPtr&) {}

private:
    struct Link {
        NetConnectionPtr connection;
        std::string recvKey; // traffic keys of the connection's peer
        std::string sendKey;
    };
    Link currentLink() const;
    void cancelTraffic(const Link& link);

    const std::string m_name;
    // Held, not looked up, so no path of the client reaches the engine's static at exit.
    const std::shared_ptr<OMSEngine> m_engine;
    QuoteGateTimings m_timings;
    std::shared_ptr<QV::Base::Rpc::NetTimeSource> m_timeSource;
    // Network thread only (the engine runs one): the receive counter of the connection whose
    // packages came last. The pointer is only compared, never followed.
    const void* m_recvConnection = nullptr;
    std::shared_ptr<utils::TrafficWatch::Counter> m_recvCounter;
    mutable std::mutex m_mutex; // guards m_impl and m_link
    boost::shared_ptr<BaseClientImpl> m_impl;
    Link m_link;
};

} // namespace kelmos
