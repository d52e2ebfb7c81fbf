#include "USIndexServer.h"

#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/NetConnectionRaw.h>
#include <QV/Base/Rpc/NetSocket.h>

#include <filesystem>

using QV::AdapterDll::RecorderClock;
using QV::Base::Rpc::NetConnectionRaw;

USIndexServer::USIndexServer(boost::asio::io_context& netIO, const std::string& host, int port, std::string source,
                             std::set<std::string> allowed, Today today)
    : TcpServerRaw(netIO, host, port), m_source(std::move(source)), m_allowed(std::move(allowed)),
      m_today(std::move(today))
{
}

USIndexServer::~USIndexServer() { m_writer.stop([this] { m_file.close(); }); }

int USIndexServer::today() const
{
    if (m_today) return m_today();
    return std::atoi(RecorderClock::beijingDay(RecorderClock::nowMicroseconds()).c_str());
}

int USIndexServer::refused() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refused;
}

int USIndexServer::startConnect()
{
    if (!m_recordFile.empty()) {
        // The local day, the day before until 08:00.
        int32_t date = 0, time = 0;
        RecorderClock::localDateTime(RecorderClock::nowMicroseconds() - (8LL * 3600 * 1000000), date, time);
        const std::string day = std::to_string(date);
        const std::string folder = m_recordFile + "/" + day;
        std::error_code ec;
        const bool made = std::filesystem::create_directories(folder, ec);
        QV_LOG_INFO("", "create dir %s, %s", folder.c_str(), made ? "success" : "failed");
        m_indexPath = folder + "/" + day + "_Index@" + RecorderClock::hostName() + ".txt";
        m_file.open(m_indexPath, std::string(), false);
        m_writer.start([this] { m_file.flush(); });
        m_recording = true;
    }
    if (m_allowed.empty())
        QV_LOG_WARN("", "USIndexServer: no allowedPeers set: only connections from this machine are admitted");
    return start();
}

void USIndexServer::closeIndexFile()
{
    if (m_recording) {
        m_writer.stop([this] { m_file.close(); });
        m_recording = false;
    }
}

void USIndexServer::onConnected(boost::shared_ptr<NetConnectionRaw> connection)
{
    const std::string peer = connection->peerAddress();
    const std::string host = peer.substr(0, peer.rfind(':'));
    const bool admitted = m_allowed.empty() ? (host == "127.0.0.1" || host == "::1") : m_allowed.count(host) > 0;
    if (!admitted) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_refused;
        }
        QV_LOG_WARN("", "USIndexServer: connection from %s is not on the allow-list; closed", peer.c_str());
        boost::system::error_code ec;
        if (auto socket = connection->getSocketPtr()) socket->shutdown(boost::asio::socket_base::shutdown_both, ec);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.emplace(connection.get(), std::make_shared<USIndexText::Framer>());
}

void USIndexServer::onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnectionRaw> connection)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_buffers.erase(connection.get());
    }
    TcpServerRaw::onDisconnected(ec, connection);
}

void USIndexServer::onDataReceived(const void* data, unsigned int len, boost::shared_ptr<NetConnectionRaw> connection)
{
    std::shared_ptr<USIndexText::Framer> framer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_buffers.find(connection.get());
        if (it != m_buffers.end()) framer = it->second;
    }
    if (!framer) {
        QV_LOG_ERROR("", "Unknown connection");
        return;
    }
    if (!data || len == 0) return;
    framer->append(data, len);
    uint16_t type = 0;
    std::string body;
    while (framer->pop(type, body)) {
        if (type == 16 || type == 24593) handleL2Index(body);
        else QV_LOG_INFO("", "Unknown type:%d", type);
    }
}

void USIndexServer::handleL2Index(const std::string& body)
{
    // Recorded first: a receiver that stops the adapter on a record finds the line queued.
    if (m_recording) {
        const std::string line = RecorderClock::beijingText(RecorderClock::nowMicroseconds()) + body + "\n";
        m_writer.post([this, line] { m_file.write(line); });
    }
    const auto items = USIndexText::split(body, '|');
    if (items.size() != 1 && items.size() != 2)
        QV_LOG_WARN("", "The size of Index vector is: %d", static_cast<int>(items.size()));
    const int day = today();
    for (const std::string& item : items) {
        QV::Base::Adapter::L2Index index;
        if (!USIndexText::parseToL2Index(item, m_source, day, index)) continue;
        sigL2Index(&index);
        QV_LOG_INFO("", "index code:%s,lastPrise:%f,preClose:%f,open:%f,high:%f,low:%f,num:%lld",
                    index.m_instrumentKey.m_instrumentID, double(index.m_lastPrice), double(index.m_preClosePrice),
                    double(index.m_openPrice), double(index.m_highestPrice), double(index.m_lowestPrice),
                    static_cast<long long>(index.m_volume));
    }
}
