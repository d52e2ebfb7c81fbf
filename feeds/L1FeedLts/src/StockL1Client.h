#pragma once

#include "RawRecordConverter.h"

#include <QV/Base/Rpc/TcpClient.h>

#include <boost/asio/io_context.hpp>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace QV {
namespace Feeds {
namespace L1 {

struct HubPackage;

// What a hub client needs of the API object that owns it. Every call comes from a network
// thread of the owner's engine, one package at a time per connection.
class HubOwner {
public:
    virtual ~HubOwner() = default;
    // A new connection is up: the tables start empty.
    virtual void hubConnected() = 0;
    // Messages to send on a new connection after the login (the subscriptions).
    virtual void hubResend(const std::function<bool(const void*, int)>& send) = 0;
    virtual void hubLost(const boost::system::error_code& ec) = 0;
    // Every received package, before it is handled.
    virtual void hubRaw(const void* package, std::size_t length) = 0;
    virtual void hubInstruments(const HubPackage& package) = 0;
    virtual void hubSubscribed(const HubPackage& package) = 0;
    // Kinds 4 to 8, to be converted with `converter` into the owner's caches.
    virtual void hubQuotes(const HubPackage& package, RawRecordConverter& converter) = 0;
};

// The one TCP connection to the quote hub behind an API object: sends the login on every
// new connection (and the owner's subscriptions after it), hands received packages to the
// owner by kind and reports connection loss; the base class reconnects.
class StockL1Client : public QV::Base::Rpc::TcpClient {
public:
    StockL1Client(boost::asio::io_context& netIO, boost::asio::io_context& appIO, const std::string& host, int port,
                  RawRecordConverter::Flavour flavour);

    // Before start. Also resets the binary buffer.
    void setOwner(HubOwner* owner);

protected:
    void onConnected(boost::shared_ptr<QV::Base::Rpc::NetConnection> connection) override;
    void onDisconnected(const boost::system::error_code& ec,
                        boost::shared_ptr<QV::Base::Rpc::NetConnection> connection) override;
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<QV::Base::Rpc::NetConnection> connection) override;

private:
    boost::asio::io_context& m_appIO;
    HubOwner* m_owner = nullptr;
    RawRecordConverter::Flavour m_flavour;
    // The converter's binary buffer is reset by connection events on other strands.
    std::mutex m_converterMutex;
    RawRecordConverter m_converter;
};

} // namespace L1
} // namespace Feeds
} // namespace QV
