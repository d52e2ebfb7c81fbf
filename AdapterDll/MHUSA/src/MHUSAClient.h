#pragma once

#include "MHUSAConverter.h"
#include "MHUSARecorder.h"
#include "UsFeedFramer.h"

#include <QV/Base/Rpc/TcpClientRaw.h>

#include <atomic>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

class AdapterMHUSA_Quote;

// The US stock feed connection: its own heartbeat frame (03 00 09) every second, the frames
// cut from the stream, quotes (7), trades (8) and code lists (10) converted and raised on
// the adapter's signals. A broken stream (a length below the head or above the cap) drops
// the connection, which then reconnects. Silence beyond the time-out drops it as well.
// Everything of one connection runs on its reading thread, one frame at a time.
class MHUSAClient : public Rpc::TcpClientRaw {
public:
    MHUSAClient(boost::asio::io_context& netIO, const std::string& address, AdapterMHUSA_Quote* adapter,
                MHUSAConverter::Clock clock = MHUSAConverter::Clock());

    MHUSAConverter& converter() { return m_converter; }
    void retire() { m_retired = true; }
    // Feeds received bytes as the connection would (tests and the fuzz target).
    void receive(const void* data, unsigned int length) { onDataReceived(const_cast<void*>(data), length); }
    uint64_t brokenStreams() const { return m_broken.load(); }
    const MHUSARecorder& recorder() const { return m_recorder; }

protected:
    void onConnected() override;
    void onDisconnected(const boost::system::error_code& ec) override;
    void onDataReceived(void* data, unsigned int length) override;
    void onSendingHeartbeat() override;

private:
    void dispatch(uint8_t type, const std::string& body);

    AdapterMHUSA_Quote* m_adapter;
    MHUSAConverter m_converter;
    MHUSARecorder m_recorder; // opened at each connection, closed at its loss
    UsFeedFramer m_framer;
    std::string m_body;
    std::atomic<bool> m_retired{false};
    std::atomic<uint64_t> m_broken{0};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
