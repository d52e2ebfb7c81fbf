#include "iAsiaChannel.h"

#include "iAsiaCodes.h"

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/error.hpp>

namespace QV {
namespace Base {
namespace Adapter {


iAsiaChannel::iAsiaChannel(boost::asio::io_context& io, const std::string& host, int port, AdapteriAsia_Trade* owner,
                           unsigned run, const char* name)
    : Rpc::TcpClientRaw(io, host, port), m_adapter(owner), m_run(run), m_name(name), m_timer(io)
{
}

iAsiaChannel::~iAsiaChannel() = default;

void iAsiaChannel::shutdown()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
        m_adapter = nullptr;
        m_timer.cancel();
    }
    setHeartbeatInterval(0);
    Rpc::TcpClientRaw::stop();
}

std::string iAsiaChannel::joinLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += '\t';
        line += fields[i];
    }
    line += "\r\n";
    return line;
}

bool iAsiaChannel::sendLine(const std::vector<std::string>& fields)
{
    return sendText(joinLine(fields));
}

bool iAsiaChannel::sendText(const std::string& line)
{
    return async_sendData(const_cast<char*>(line.data()), static_cast<int>(line.size()));
}

void iAsiaChannel::onConnected()
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    if (!m_adapter) return;
    ++m_connection;
    m_splitter.clear();
    setHeartbeatInterval(m_heartbeat);
    QV_LOG_INFO(kIAsiaLog, "%s::onConnected()", m_name);
    connected();
}

void iAsiaChannel::onDisconnected(const boost::system::error_code& ec)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
        ++m_connection;
        m_timer.cancel();
        if (m_adapter) {
            QV_LOG_INFO(kIAsiaLog, "%s::onDisconnected(),reason is %d,%s", m_name, ec.value(), ec.message().c_str());
            disconnected(ec);
        }
    }
    Rpc::TcpClientRaw::onDisconnected(ec);
}

void iAsiaChannel::onDataReceived(void* data, unsigned int length)
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    if (!m_adapter) return;
    m_splitter.append(data, length);
    std::string line;
    for (;;) {
        const iAsiaLineSplitter::Next next = m_splitter.next(line);
        if (next == iAsiaLineSplitter::Next::NeedMore) break;
        if (next == iAsiaLineSplitter::Next::TooLong) {
            // No line of the protocol is this long: the stream is out of step, so the
            // connection goes and the next one starts clean.
            QV_LOG_ERROR(kIAsiaLog, "%s received a line over %u bytes; dropping the connection", m_name,
                         static_cast<unsigned>(iAsiaLineSplitter::kMaxLine));
            m_splitter.clear();
            close();
            reportDisconnected(boost::asio::error::connection_aborted);
            return;
        }
        iAsiaLineSplitter::splitFields(line, m_fields);
        if (m_fields.empty()) continue;
        try {
            lineReceived(m_fields, line);
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kIAsiaLog, "%s handling a line raised: %s", m_name, e.what());
        }
        if (!m_adapter) return; // the owner let go while handling the line
    }
}

void iAsiaChannel::onSendingHeartbeat()
{
    static const std::string kHeartbeat = "-1\tHeartBeat\r\n";
    sendText(kHeartbeat);
    QV_LOG_DEBUG(kIAsiaLog, "%s::onSendingHeartbeat", m_name);
}

void iAsiaChannel::after(std::chrono::milliseconds delay, std::function<void()> action)
{
    // Called with the lock held.
    const unsigned connection = m_connection;
    boost::weak_ptr<NetConnectionRaw> weak = shared_from_this();
    m_timer.expires_after(delay);
    m_timer.async_wait([this, weak, connection, action](const boost::system::error_code& ec) {
        if (ec) return;
        const auto me = weak.lock();
        if (!me) return;
        std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
        if (!m_adapter || connection != m_connection || !isConnected()) return;
        action();
    });
}

} // namespace Adapter
} // namespace Base
} // namespace QV
