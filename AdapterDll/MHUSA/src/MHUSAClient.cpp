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
    int32_t date = 0, time = 0;
    m_converter.now(date, time);
    m_recorder.open(m_adapter->getParams().m_recordFile, date, time);
    setHeartbeatInterval(1);
    setTimeoutInterval(kSilenceSeconds);
    TcpClientRaw::onConnected();
}

void MHUSAClient::onDisconnected(const boost::system::error_code& ec)
{
    QV_LOG_ERROR("", "disconnected: %s", ec.message().c_str());
    m_framer.clear();
    m_recorder.close();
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
    // Lines are queued before the records are raised.
    case 7: {
        L1Tick tick;
        const bool made = m_converter.parseToL1Tick(body, tick);
        if (made) m_recorder.tickLine(tick);
        m_recorder.snapshotLine(body);
        if (made) m_adapter->sigL1Tick(&tick);
        break;
    }
    case 8: {
        L2Trade trade;
        const bool made = m_converter.parseToL2Trade(body, trade);
        if (made) m_recorder.tradeLine(trade);
        m_recorder.tradeRawLine(body);
        if (made) m_adapter->sigL2Trade(&trade);
        break;
    }
    case 10: {
        InstrumentStatus status;
        bool line = false;
        const bool raise = m_converter.handleCodeList(body, status, line);
        if (line) m_recorder.codeListLine(body);
        if (raise) m_adapter->sigInstrumentStatus(&status);
        break;
    }
    default:
        break; // heartbeats and unknown types
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
