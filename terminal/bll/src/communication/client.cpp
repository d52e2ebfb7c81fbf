#include <SarvikBLL/communication/client.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/address.hpp>

#include <thread>

namespace NetApi {
namespace NetClient {

struct client::Impl {
    boost::asio::io_context io{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    boost::asio::ip::tcp::endpoint endpoint;
    std::thread ioThread;
};

bool client::parseAddress(const std::string& address, boost::asio::ip::tcp::endpoint& endpoint)
{
    const std::size_t colon = address.rfind(':');
    if (colon == std::string::npos) return false;
    const std::size_t slash = address.rfind('/', colon);
    std::string host = address.substr(slash == std::string::npos ? 0 : slash + 1,
                                      colon - (slash == std::string::npos ? 0 : slash + 1));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string portText = address.substr(colon + 1);
    if (portText.empty() || portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long port = std::stol(portText);
    // A port above 65535 is refused rather than cut to 16 bits.
    if (port > 65535) return false;
    boost::system::error_code ec;
    const auto ip = boost::asio::ip::make_address(host, ec);
    if (ec) return false;
    endpoint = boost::asio::ip::tcp::endpoint(ip, static_cast<unsigned short>(port));
    return true;
}

client::client(const std::string& address, const LinkTimings& timings) : m_impl(std::make_shared<Impl>())
{
    m_valid = parseAddress(address, m_impl->endpoint);
    if (!m_valid) QV_LOG_ERROR("", "client: the quote server address %s is not a numeric host and port", address.c_str());
    m_conn = std::make_shared<connection>(m_impl->io, timings);
}

client::~client()
{
    stop();
    m_conn.reset();
}

bool client::start()
{
    if (!m_valid || m_running || m_impl->ioThread.joinable()) return false;
    m_running = true;
    m_conn->start(m_impl->endpoint);
    // The thread keeps the I/O service and the connection alive until it ends, so a stop made
    // from one of the link's own slots can leave it to finish on its own.
    struct Keep {
        std::shared_ptr<Impl> impl;
        std::shared_ptr<connection> conn;
    };
    Keep keep{m_impl, m_conn};
    m_impl->ioThread = std::thread([keep] {
        for (;;) {
            try {
                keep.impl->io.run();
                return;
            } catch (const std::exception& e) {
                QV_LOG_ERROR("", "client: a handler of the quote link raised: %s", e.what());
            } catch (...) {
                QV_LOG_ERROR("", "client: a handler of the quote link raised");
            }
        }
    });
    return true;
}

bool client::stop()
{
    if (!m_running) return true;
    m_running = false;
    m_conn->close();
    m_impl->work.reset();
    if (m_impl->ioThread.joinable()) {
        if (m_impl->ioThread.get_id() == std::this_thread::get_id()) {
            // Stopped from one of the link's own slots: the thread ends once the slot returns.
            m_impl->ioThread.detach();
        } else {
            m_impl->ioThread.join();
        }
    }
    return true;
}

bool client::isConnected()
{
    return m_running && m_conn->isConnected();
}

int client::send(const char* data, int len)
{
    return m_conn->send(data, len);
}

} // namespace NetClient
} // namespace NetApi
