#include "StockL1Client.h"

#include "HubProtocol.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/NetConnection.h>

#include <cstdio>

namespace QV {
namespace Feeds {
namespace L1 {

using QV::Base::Rpc::NetConnection;
using QV::Base::Rpc::NetPackageHeader;

StockL1Client::StockL1Client(boost::asio::io_context& netIO, boost::asio::io_context& appIO, const std::string& host,
                             int port, RawRecordConverter::Flavour flavour)
    : TcpClient(netIO, host, port), m_appIO(appIO), m_flavour(flavour), m_converter(flavour)
{
    (void)m_appIO;
}

void StockL1Client::setOwner(HubOwner* owner)
{
    m_owner = owner;
    std::lock_guard<std::mutex> lock(m_converterMutex);
    m_converter.reset();
}

void StockL1Client::onConnected(boost::shared_ptr<NetConnection> connection)
{
    if (m_owner) m_owner->hubConnected();
    {
        std::lock_guard<std::mutex> lock(m_converterMutex);
        m_converter.reset();
    }
    auto send = [&connection](const void* body, int length) {
        const NetPackageHeader header(NetPackageHeader::PLAIN, 0, QV::Base::Common::COMPRESS_QUICKLZ);
        return connection->sendPackage(header, body, length);
    };
    char login[8];
    writeI32(login, kLogin);
    writeI32(login + 4, static_cast<std::int32_t>(sizeof login));
    send(login, sizeof login);
    if (m_owner) m_owner->hubResend(send);
    if (m_flavour == RawRecordConverter::Flavour::Lts) QV_LOG_DEBUG("", "StockL1Client::onConnected called,");
}

void StockL1Client::onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection)
{
    {
        std::lock_guard<std::mutex> lock(m_converterMutex);
        m_converter.reset();
    }
    if (m_owner) m_owner->hubLost(ec);
    TcpClient::onDisconnected(ec, connection);
}

void StockL1Client::onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection>)
{
    if (!m_owner) return;
    m_owner->hubRaw(body, len);
    HubPackage package;
    if (!parseHubPackage(body, len, package)) return;
    switch (package.kind) {
    case kInstrumentList: m_owner->hubInstruments(package); break;
    case kShow2003:
    case kSjshq:
    case kMktdt03:
    case kMktdt00:
    case kSzBinary: {
        std::lock_guard<std::mutex> lock(m_converterMutex);
        m_owner->hubQuotes(package, m_converter);
        break;
    }
    case kSubscriptionReply: m_owner->hubSubscribed(package); break;
    default: break;
    }
}

} // namespace L1
} // namespace Feeds
} // namespace QV
