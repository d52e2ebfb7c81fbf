#include "MHUSAClient.h"

#include "AdapterMHUSA_Quote.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/NetSocket.h>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
// The feed is treated as lost after this much silence.
constexpr int kSilenceSeconds = 5000;
} // namespace

MHUSAClient::MHUSAClient(boost::asio::io_context& netIO, const std::string& address, AdapterMHUSA_Quote* adapter,
                         MHUSAConverter::Clock clock)
    : TcpClientRaw(netIO, address), m_adapter(adapter), m_converter(adapter->getParams().m_source, std::move(clock))
{
}

void MHUSAClient::onConnected()
{
    m_framer.clear();
    setHeartbeatInterval(1);
    setTimeoutInterval(kSilenceSeconds);
    TcpClientRaw::onConnected();
}

void MHUSAClient::onDisconnected(const boost::system::error_code& ec)
{
    QV_LOG_ERROR("", "disconnected: %s", ec.message().c_str());
    m_framer.clear();
    TcpClientRaw::onDisconnected(ec);
}

void MHUSAClient::onSendingHeartbeat()
{
    unsigned char beat[3] = {0x03, 0x00, 0x09};
    if (isConnected()) async_sendData(beat, 3);
}

void MHUSAClient::onDataReceived(void* data, unsigned int length)
{
    if (!data || length == 0) return;
    m_framer.append(data, length);
    uint8_t type = 0;
    for (;;) {
        const UsFeedFramer::Result r = m_framer.pop(type, m_body);
        if (r == UsFeedFramer::Result::NeedMore) return;
        if (r == UsFeedFramer::Result::Broken) {
            ++m_broken;
            QV_LOG_ERROR("", "AdapterID: %s, broken frame length from the feed; the connection is dropped",
                         m_adapter->getParams().m_adapterID.c_str());
            m_framer.clear();
            // Shutting the socket down ends the pending read: the loss then takes the one
            // path every loss takes (report, reconnect).
            boost::system::error_code ec;
            if (auto socket = getSocketPtr()) socket->shutdown(boost::asio::socket_base::shutdown_both, ec);
            return;
        }
        dispatch(type, m_body);
    }
}

void MHUSAClient::dispatch(uint8_t type, const std::string& body)
{
    if (m_retired) return;
    switch (type) {
    case 7: {
        L1Tick tick;
        if (m_converter.parseToL1Tick(body, tick)) m_adapter->sigL1Tick(&tick);
        break;
    }
    case 8: {
        L2Trade trade;
        if (m_converter.parseToL2Trade(body, trade)) m_adapter->sigL2Trade(&trade);
        break;
    }
    case 10: {
        InstrumentStatus status;
        bool line = false;
        if (m_converter.handleCodeList(body, status, line)) m_adapter->sigInstrumentStatus(&status);
        break;
    }
    default:
        break; // heartbeats and unknown types
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
